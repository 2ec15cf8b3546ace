. "$(dirname "$SCRIPT_FILENAME")/camera_common.sh"
require_login
printf 'Content-Type: text/plain\r\n\r\n'
printf 'var sys_ver="%s";\r\nvar app_version="2.4.10.1";\r\n' "$(cat "$state/version")"
printf 'var params_md5="0f1e2d3c";\r\nvar oem_id="0";\r\nvar result="ok";\r\n'
