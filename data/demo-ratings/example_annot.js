// Annotates the result links of example.com's search pages.
document.querySelectorAll("a.result").forEach(function (link) { annotate(link, "g"); });
