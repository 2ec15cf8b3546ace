# The order to fetch a firmware: noted, and the camera runs the new version at once.
. "$(dirname "$SCRIPT_FILENAME")/camera_common.sh"
require_login
printf '%s\n' "$QUERY_STRING" >> "$state/orders"
echo 48.3.16.26 > "$state/version"
reply_ok
