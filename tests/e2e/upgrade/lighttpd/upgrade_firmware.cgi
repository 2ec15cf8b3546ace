# The firmware upload page: takes the multipart body whole and keeps it.
. "$(dirname "$SCRIPT_FILENAME")/camera_common.sh"
require_login
head -c "$CONTENT_LENGTH" > "$state/upload"
echo 48.3.16.27 > "$state/version"
reply_ok
