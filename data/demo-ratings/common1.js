// Shared helpers of the search annotations.
function annotate(link, rating) { link.setAttribute("data-rating", rating); }
