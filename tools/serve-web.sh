#!/usr/bin/env bash
# Serves the browser build (build-web/, from tools/build.sh web) with its pre-compressed files:
#   tools/serve-web.sh [--lan] [--https] [--port N] [--dir DIR]
#   --lan    on every address of this computer (for a phone on the same network); else only
#            this computer (127.0.0.1)
#   --https  over https, with a local self-signed certificate made once by openssl into
#            ~/.cache/roadvane-web/cert (the command is printed); a phone shows a warning to
#            accept once. Tilt on iOS, the service worker (offline play, install) and the wake
#            lock need https on any address other than localhost.
#   --new-cert  make the certificate again (say, after this computer's address changed)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build-web" host=127.0.0.1 port=8000 https=0 newcert=0
while [ $# -gt 0 ]; do
  case "$1" in
    --lan) host=0.0.0.0 ;;
    --https) https=1 ;;
    --new-cert) https=1; newcert=1 ;;
    --port) port="${2:?--port needs a number}"; shift ;;
    --dir) dir="${2:?--dir needs a folder}"; shift ;;
    -h|--help) sed -n 2,12p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "serve-web: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
command -v node >/dev/null || { echo "serve-web: node is missing (tools/install-deps.sh --web)" >&2; exit 1; }
tls=()
if [ "$https" = 1 ]; then
  certdir="${XDG_CACHE_HOME:-$HOME/.cache}/roadvane-web/cert"
  if [ "$newcert" = 1 ] || [ ! -f "$certdir/cert.pem" ] || [ ! -f "$certdir/key.pem" ]; then
    mkdir -p "$certdir" && chmod 700 "$certdir"
    # The certificate names localhost and this computer's addresses, so a phone can reach it.
    san="DNS:localhost,IP:127.0.0.1"
    for a in $(hostname -I 2>/dev/null || true); do
      case "$a" in *:*) ;; *) san="$san,IP:$a" ;; esac
    done
    cmd=(openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 825 -subj "/CN=Road Vane 3D (local)"
         -addext "subjectAltName=$san" -keyout "$certdir/key.pem" -out "$certdir/cert.pem")
    echo "serve-web: making a local certificate: ${cmd[*]}"
    "${cmd[@]}" 2>/dev/null
    chmod 600 "$certdir/key.pem"
  fi
  tls=(--cert "$certdir/cert.pem" --key "$certdir/key.pem")
fi
exec node "$root/tools/web/serve.mjs" --dir "$dir" --host "$host" --port "$port" "${tls[@]}"
