#!/bin/bash
# Transfer benchmark: a 256 MiB file down and up through the Data Transfer
# dialog (1024-byte blocks, read-outs and all) against curl on the same file
# and the same local server, then the peak memory of a 1 GiB download through
# the dialog. Targets: at least 0.95 x curl both ways; peak memory below 100 MiB.
#
# Each side runs nine times, curl and the dialog taking turns, and the best run
# counts. Two figures per direction:
#   transfer: from opening the remote file to the server's confirmation
#             (curl: time_total - time_pretransfer; dialog: the start button's run)
#   process:  the whole process, start-up and logon included
# Usage: bench/transfer/run_transfer_bench.sh [build folder]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-$repo/build}
bench=$build/bench/transfer/transfer_bench
[ -x "$bench" ] || { echo "build the transfer_bench target first" >&2; exit 2; }

# Files live in memory where possible: writing back hundreds of megabytes of
# uploads to disk between rounds made the timings wander by a third.
scratch=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
work=$(mktemp -d "$scratch/corvell-transfer-bench.XXXXXX")
root=$work/root
mkdir -p "$root" "$work/down" "$work/curl"

# shellcheck source=../test_server.sh
source "$repo/bench/test_server.sh"
bench_start_server "$work" --root "$root"
url=ftp://test:secret@127.0.0.1:$port

export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config
size=$((256 * 1024 * 1024))
head -c "$size" /dev/urandom > "$root/big.bin"
cp "$root/big.bin" "$work/upload.bin"

# shellcheck source=dialog_side.sh
source "$here/dialog_side.sh"

# One round of each side; sets curl_transfer, curl_process, ours_transfer, ours_process.
round() {
    local direction=$1 t0 t1 times
    if [ "$direction" = download ]; then
        t0=$(bench_now)
        times=$(curl -s -o "$work/curl/big.bin" -w '%{time_pretransfer} %{time_total}' "$url/big.bin")
        t1=$(bench_now)
    else
        rm -f "$root/big.bin"
        t0=$(bench_now)
        times=$(curl -s -T "$work/upload.bin" -w '%{time_pretransfer} %{time_total}' "$url/big.bin")
        t1=$(bench_now)
    fi
    # shellcheck disable=SC2086  # the two times are the two arguments
    curl_transfer=$(bench_elapsed $times)
    curl_process=$(bench_elapsed "$t0" "$t1")

    dialog_round "$direction" "$port"
}

measure() {
    local direction=$1 best_ct="" best_cp="" best_ot="" best_op=""
    for _ in 1 2 3 4 5 6 7 8 9; do
        round "$direction"
        best_ct=$(bench_min "$best_ct" "$curl_transfer"); best_cp=$(bench_min "$best_cp" "$curl_process")
        best_ot=$(bench_min "$best_ot" "$ours_transfer"); best_op=$(bench_min "$best_op" "$ours_process")
    done
    printf '%-8s 256 MiB  transfer: curl %8s MiB/s  dialog %8s MiB/s  ratio %s (target >= 0.95)\n' \
        "$direction" "$(bench_rate_bytes "$size" "$best_ct")" "$(bench_rate_bytes "$size" "$best_ot")" \
        "$(bench_ratio "$best_ot" "$best_ct")"
    printf '%-8s 256 MiB  process:  curl %8s MiB/s  dialog %8s MiB/s  ratio %s\n' \
        "$direction" "$(bench_rate_bytes "$size" "$best_cp")" "$(bench_rate_bytes "$size" "$best_op")" \
        "$(bench_ratio "$best_op" "$best_cp")"
}

curl -s -o /dev/null "$url/big.bin"  # warm the page cache and the server
measure download
measure upload

rm -f "$root/big.bin" "$root/upload.bin" "$work/upload.bin" "$work/down/big.bin" "$work/curl/big.bin"
gib=$((1024 * 1024 * 1024))
head -c "$gib" /dev/zero > "$root/huge.bin"
huge_line=$("$bench" download "$port" huge.bin "$work/down" "$gib" 2>/dev/null)
[ "$(stat -c %s "$work/down/huge.bin")" = "$gib" ] || { echo "1 GiB download incomplete" >&2; exit 1; }
printf 'download 1 GiB   %s MiB/s, peak memory %s MiB (target < 100 MiB)\n' \
    "$(awk '{ print $6 }' <<< "$huge_line")" "$(bench_mib_of_kib "$(awk '{ print $9 }' <<< "$huge_line")")"
