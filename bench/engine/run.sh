#!/usr/bin/env bash
# Engine throughput against curl on the same test server, in clear and over
# TLS, and the engine's peak memory for a 1 GiB download; then the SFTP engine
# against OpenSSH's sftp on the same sshd. Builds engine_bench and sftp_bench
# when needed.
#
#   bench/engine/run.sh [build-dir]
#   ONLY=sftp bench/engine/run.sh [build-dir]    the SFTP part alone
#
# Prints each figure in MiB/s (best of RUNS runs), the engine/curl and
# engine/openssh-sftp ratios, and the peak resident memory. Targets: ratio >= 0.9
# both ways, peak < 64 MiB.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-$repo/build}"
runs=${RUNS:-9}

# shellcheck source=../common.sh
source "$repo/bench/common.sh"
bench_build "$build" engine_bench sftp_bench
bench="$build/bench/engine/engine_bench"

# Files live in memory where possible: writing back hundreds of megabytes of
# uploads to disk between rounds made the timings wander by a third.
scratch=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work="$(mktemp -d "$scratch/corvell-bench-XXXXXX")"

if [ "${ONLY:-}" = sftp ]; then
    trap 'rm -rf "$work"' EXIT
    # shellcheck source=sftp_versus_openssh.sh
    source "$here/sftp_versus_openssh.sh"
    exit 0
fi

mkdir -p "$work/root"
echo "Creating the 256 MiB test file..."
head -c $((256 * 1024 * 1024)) /dev/urandom > "$work/big.bin"
cp "$work/big.bin" "$work/root/big.bin"
# The memory run needs size, not variety: a sparse 1 GiB file.
truncate -s 1G "$work/root/huge.bin"

# shellcheck source=../test_server.sh
source "$repo/bench/test_server.sh"
# A server on the folder that requires TLS, with a certificate from a test
# authority the engine is told to trust; then one in clear on the same folder.
/usr/bin/python3 "$repo/tests/support/make_test_certificates.py" "$work/certs"
bench_start_server "$work" --root "$work/root" --tls-required --tls-cert "$work/certs/trusted.pem"
tls_port=$port
tls_url="ftp://test:secret@127.0.0.1:$tls_port"
bench_start_server "$work" --root "$work/root"
url="ftp://test:secret@127.0.0.1:$port"
mib=256

engine_seconds() {  # download|upload from to
    "$bench" "$1" 127.0.0.1 "$port" test secret "$2" "$3" | sed -n 's/.* seconds=\([0-9.]*\).*/\1/p'
}
engine_tls_seconds() {  # download|upload from to
    "$bench" "$1" 127.0.0.1 "$tls_port" test secret "$2" "$3" "$work/certs/ca.pem" \
        | sed -n 's/.* seconds=\([0-9.]*\).*/\1/p'
}

echo "Server on port $port; $runs runs each, alternating engine and curl, best time kept."
# Alternating the two clients spreads the machine's noise over both; each
# upload goes to a removed target so neither pays for truncating the last one.
: > "$work/times"
for _ in $(seq $runs); do
    echo "engine_down $(engine_seconds download /big.bin /dev/null)" >> "$work/times"
    echo "curl_down $(curl -s -o /dev/null -w '%{time_total}' "$url/big.bin")" >> "$work/times"
    rm -f "$work/root/up_engine.bin" "$work/root/up.bin"
    echo "engine_up $(engine_seconds upload "$work/big.bin" /up_engine.bin)" >> "$work/times"
    echo "curl_up $(curl -s -T "$work/big.bin" -w '%{time_total}' "$url/up.bin")" >> "$work/times"
    echo "engine_tls_down $(engine_tls_seconds download /big.bin /dev/null)" >> "$work/times"
    echo "curl_tls_down $(curl -s --ssl-reqd -k -o /dev/null -w '%{time_total}' "$tls_url/big.bin")" >> "$work/times"
    rm -f "$work/root/up_tls_engine.bin" "$work/root/up_tls.bin"
    echo "engine_tls_up $(engine_tls_seconds upload "$work/big.bin" /up_tls_engine.bin)" >> "$work/times"
    echo "curl_tls_up $(curl -s --ssl-reqd -k -T "$work/big.bin" -w '%{time_total}' "$tls_url/up_tls.bin")" >> "$work/times"
done
for uploaded in up_engine.bin up.bin up_tls_engine.bin up_tls.bin; do
    cmp -s "$work/big.bin" "$work/root/$uploaded" || { echo "upload $uploaded is not byte-exact"; exit 1; }
done
fastest() { awk -v k="$1" '$1 == k { print $2 }' "$work/times" | bench_best; }
engine_down=$(fastest engine_down); curl_down=$(fastest curl_down)
engine_up=$(fastest engine_up); curl_up=$(fastest curl_up)
engine_tls_down=$(fastest engine_tls_down); curl_tls_down=$(fastest curl_tls_down)
engine_tls_up=$(fastest engine_tls_up); curl_tls_up=$(fastest curl_tls_up)

rate() { bench_rate "$mib" "$1"; }
ratio() { bench_ratio "$1" "$2"; }

printf '%-32s %10s MiB/s\n' "engine download (1024-byte reads)" "$(rate "$engine_down")"
printf '%-32s %10s MiB/s\n' "curl download" "$(rate "$curl_down")"
printf '%-32s %10s MiB/s\n' "engine upload (1024-byte writes)" "$(rate "$engine_up")"
printf '%-32s %10s MiB/s\n' "curl upload" "$(rate "$curl_up")"
printf 'ratio engine/curl download: %s (target >= 0.90)\n' "$(ratio "$engine_down" "$curl_down")"
printf 'ratio engine/curl upload:   %s (target >= 0.90)\n' "$(ratio "$engine_up" "$curl_up")"
printf '%-32s %10s MiB/s\n' "engine TLS download" "$(rate "$engine_tls_down")"
printf '%-32s %10s MiB/s\n' "curl TLS download" "$(rate "$curl_tls_down")"
printf '%-32s %10s MiB/s\n' "engine TLS upload" "$(rate "$engine_tls_up")"
printf '%-32s %10s MiB/s\n' "curl TLS upload" "$(rate "$curl_tls_up")"
printf 'ratio engine/curl TLS download: %s (target >= 0.90)\n' "$(ratio "$engine_tls_down" "$curl_tls_down")"
printf 'ratio engine/curl TLS upload:   %s (target >= 0.90)\n' "$(ratio "$engine_tls_up" "$curl_tls_up")"

line="$("$bench" download 127.0.0.1 "$port" test secret /huge.bin /dev/null)"
bytes="$(sed -n 's/.* bytes=\([0-9]*\).*/\1/p' <<<"$line")"
peak="$(sed -n 's/.* peak_rss_kib=\([0-9]*\).*/\1/p' <<<"$line")"
[ "$bytes" = $((1024 * 1024 * 1024)) ] || { echo "the 1 GiB download moved $bytes bytes"; exit 1; }
printf 'peak memory, 1 GiB download: %s MiB (target < 64 MiB)\n' "$(bench_mib_of_kib "$peak")"

# shellcheck source=sftp_versus_openssh.sh
source "$here/sftp_versus_openssh.sh"
