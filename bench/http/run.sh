#!/usr/bin/env bash
# Local server against nginx on the same extracted tour, in one run, with wrk on loopback:
# requests/s and p99 latency for a 4 KiB and a 100 KiB file at 1, 16 and 64 connections and for a
# mix of panorama tiles at 16 connections, and MB/s for a 30 MiB file at 4 connections. Each figure is the median of ROUNDS runs, the two servers
# taking turns. Needs a build (ORBELUNE_BUILD_DIR, default build), nginx, wrk, zip and python3.
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${ORBELUNE_BUILD_DIR:-build}
testtool=$build_dir/src/testtool/orbelune-testtool
duration=${DURATION:-4s}
rounds=${ROUNDS:-3}
for tool in nginx wrk zip python3 curl taskset; do
  command -v "$tool" >/dev/null || { echo "bench/http: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
[ -x "$testtool" ] || { echo "bench/http: build first: $testtool is missing"; exit 1; }

# Both servers answer on one thread; each is pinned to the same core and wrk to the others, so that
# where the scheduler happens to put them, which moves single-connection figures by half, does not
# count. With one core, nothing is pinned.
cores=$(nproc)
if [ "$cores" -ge 2 ]; then
  on_server_core=(taskset -c 0)
  on_client_cores=(taskset -c "1-$((cores - 1))")
else
  on_server_core=()
  on_client_cores=()
fi

work=$(mktemp -d)
serve_pid=""
nginx_pid=""
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  [ -n "$serve_pid" ] && kill "$serve_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${folder:-}" ] && rm -rf "$folder"
  rm -rf "$work"
}
trap cleanup EXIT

# The tour: a page and three files of the sizes measured.
mkdir -p "$work/pkg/web/tour"
echo '{"name":"Bench"}' > "$work/pkg/project.json"
echo '<html><head></head><body>bench</body></html>' > "$work/pkg/web/tour/index.html"
head -c 4096 /dev/urandom > "$work/pkg/web/tour/small.png"
head -c 102400 /dev/urandom > "$work/pkg/web/tour/medium.jpg"
head -c 31457280 /dev/urandom > "$work/pkg/web/tour/large.mp4"
# Tiles as a panorama viewer loads them: 256 images of 8 to 64 KiB, asked for in a shuffled order.
mkdir -p "$work/pkg/web/tour/tiles"
python3 - "$work/pkg/web/tour/tiles" "$work/tiles.txt" <<'PY'
import os, random, sys
random.seed(7)
names = []
for i in range(256):
    name = f"{i // 16}_{i % 16}.jpg"
    with open(os.path.join(sys.argv[1], name), "wb") as tile:
        tile.write(os.urandom(random.randint(8, 64) * 1024))
    names.append(name)
random.shuffle(names)
open(sys.argv[2], "w").write("\n".join(names) + "\n")
PY
cat > "$work/tiles.lua" <<'LUA'
-- Each connection walks the shuffled tile list from its own starting point.
local prefix = os.getenv("TILE_PREFIX")
local paths = {}
for name in io.lines(os.getenv("TILE_LIST")) do paths[#paths + 1] = prefix .. "/tiles/" .. name end
local next_index = math.random(#paths)
request = function()
  next_index = next_index % #paths + 1
  return wrk.format("GET", paths[next_index])
end
LUA
(cd "$work/pkg" && zip -q -0 -r "$work/bench.orbelune" project.json web)

# The local server, started and opened as the application does; it serves until its input ends.
mkfifo "$work/input"
"${on_server_core[@]}" "$testtool" serve "$work/bench.orbelune" < "$work/input" > "$work/serve.out" 2> "$work/serve.err" &
serve_pid=$!
exec 3> "$work/input"
for _ in $(seq 50); do [ -s "$work/serve.out" ] && break; sleep 0.1; done
read -r viewer_url folder < <(python3 -c '
import json, sys
r = json.loads(open(sys.argv[1]).readline())
print(r["viewer_url"], r["extraction_folder"])' "$work/serve.out")
orbelune_base=${viewer_url%/index.html}

# nginx: one worker, sendfile on, serving the same extraction folder on a port of its own.
nginx_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/nginx/logs"
# The extraction folder is private to its owner, so the worker must run as that owner too.
cat > "$work/nginx/nginx.conf" <<CONF
$([ "$(id -u)" -eq 0 ] && echo "user root;")
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log stderr warn;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port backlog=4096;
    root $folder;
  }
}
CONF
"${on_server_core[@]}" nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e stderr 2> "$work/nginx.err" &
nginx_pid=$!
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/web/tour/index.html" && break; sleep 0.1; done
nginx_base="http://127.0.0.1:$nginx_port/web/tour"

# One wrk run; prints "requests_per_s p99_ms mb_per_s". A file named "tiles" walks the tile mix.
measure() {
  local url=$1 connections=$2 threads=$(( $2 < 2 ? 1 : 2 )) script=()
  if [ "${url##*/}" = tiles ]; then
    script=(-s "$work/tiles.lua")
    url=${url%/tiles}
  fi
  TILE_PREFIX="/${url#http://*/}" TILE_LIST="$work/tiles.txt" \
    "${on_client_cores[@]}" wrk -t"$threads" -c"$connections" -d"$duration" --latency "${script[@]}" "$url" | python3 -c '
import re, sys
text = sys.stdin.read()
def unit(value, table):
    number, suffix = re.fullmatch(r"([\d.]+)([A-Za-z]*)", value).groups()
    return float(number) * table[suffix]
rps = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
p99 = unit(re.search(r"^\s+99%\s+(\S+)", text, re.M).group(1), {"us": 0.001, "ms": 1.0, "s": 1000.0, "m": 60000.0})
mbs = unit(re.search(r"Transfer/sec:\s+(\S+)", text).group(1), {"B": 1e-6, "KB": 1024 / 1e6, "MB": 1024**2 / 1e6, "GB": 1024**3 / 1e6})
if re.search(r"Non-2xx|Socket errors", text): print("errors in run:", text, file=sys.stderr)
print(rps, p99, mbs)'
}

# Medians over the rounds, nginx and the local server taking turns.
compare() {
  local file=$1 connections=$2 results=$work/results.txt
  : > "$results"
  for _ in $(seq "$rounds"); do
    echo "nginx $(measure "$nginx_base/$file" "$connections")" >> "$results"
    echo "orbelune $(measure "$orbelune_base/$file" "$connections")" >> "$results"
  done
  python3 - "$file" "$connections" "$results" <<'PY'
import statistics, sys
file, connections, results = sys.argv[1], sys.argv[2], sys.argv[3]
runs = {"nginx": [], "orbelune": []}
for line in open(results):
    name, *numbers = line.split()
    runs[name].append([float(x) for x in numbers])
n, o = ([statistics.median(run[i] for run in runs[name]) for i in range(3)] for name in ("nginx", "orbelune"))
if file.startswith("large"):
    print(f"{file:<11} {connections:>3} conns  MB/s   nginx {n[2]:>8.1f}  orbelune {o[2]:>8.1f}  ratio {o[2] / n[2]:.2f}")
else:
    print(f"{file:<11} {connections:>3} conns  req/s  nginx {n[0]:>8.0f}  orbelune {o[0]:>8.0f}  ratio {o[0] / n[0]:.2f}"
          f"  |  p99 ms  nginx {n[1]:>6.2f}  orbelune {o[1]:>6.2f}")
PY
}

echo "wrk $duration per run, median of $rounds rounds; $cores cores, servers on core 0 when there are two or more"
for file in small.png medium.jpg; do
  for connections in 1 16 64; do compare "$file" "$connections"; done
done
compare tiles 16
compare large.mp4 4
