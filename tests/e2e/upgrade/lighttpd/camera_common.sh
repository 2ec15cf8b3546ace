# Shared by the camera pages: the camera's state beside the pages, and its login check.
state="$(dirname "$SCRIPT_FILENAME")/../state"

# Answers 401 and ends the page unless the query carries the camera's account.
require_login() {
  case "&$QUERY_STRING&" in
    *"&user=admin&pwd=123456&"*) return 0 ;;
  esac
  printf 'Status: 401 Unauthorized\r\nContent-Type: text/html\r\n\r\n'
  printf '<html><head><title>401</title></head><body>login="required"</body></html>\n'
  exit 0
}

reply_ok() { printf 'Content-Type: text/plain\r\n\r\nvar result="ok";\r\n'; }
