# The ratings-configuration worker, run twice against the stand-in ratings server on the
# loopback address: the first run proves and applies the configuration files of
# data/demo-ratings, the second finds them current and fetches only the versions file.
# Then the settings the first run wrote.
set -euo pipefail
"$VN_BIN/ratings_demo" "$(dirname "$0")/../../data/demo-ratings"
echo "-- settings written"
for key in 'Dynamic\QTA\Config\Lumora\Config' \
           'Dynamic\QTA\Config\Lumora\Search\Common\common1.js' \
           'Dynamic\QTA\Config\Lumora\Search\Annotation\example.com' \
           'Dynamic\QTA\Config\Lumora\Search\URLs\search' \
           'Dynamic\QTA\Config\Lumora\Search\URLs\search\List'; do
  "$VN_BIN/vnhost" settings list "$key"
done
