#!/usr/bin/env bash
# The window under the C locale, which names no language: the page must still
# group thousands, so the shell hands the web view US English. The user
# database is filled beforehand through the test host, which keeps the same
# files. Writes a screenshot of the Portfolio screen.
#
#   window_locale.sh PROBE TEST_HOST SCREENSHOT_PNG
set -uo pipefail

probe=$1
test_host=$2
shot=$3
source "$(dirname "$0")/../../testkit/window_session.sh"
source "$(dirname "$0")/../../testkit/test_host.sh"
start_session

app_dir="$work/data/dev.pellwick.zarnfinance"
mkdir -p "$app_dir"
cat >"$work/Portfolio_Positions.csv" <<'CSV'
Account Name,Symbol,Description,Quantity,Last Price,Current Value,Total Gain/Loss Dollar,Total Gain/Loss Percent,Cost Basis Total
Brokerage,VTI,Vanguard Total Stock Market ETF,80,$250.00,"$20,000.00","+$2,000.00",+11.11%,"$18,000.00"
Brokerage,BND,Vanguard Total Bond Market ETF,72,$72.38,"$5,211.36",-$88.64,-1.67%,"$5,300.00"
CSV

start_test_host "$test_host" --data-dir "$app_dir" 2>"$work/host.err"
started=$?
app_pid=$test_host_pid
((started == 0)) || fail "the test host did not start: $test_host_line"
body="{\"csvPaths\":[\"$work/Portfolio_Positions.csv\"]}"
exec 5<>"/dev/tcp/127.0.0.1/$test_host_port" || fail "cannot reach the test host"
printf 'POST /ipc/import_fidelity_csvs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
  "${#body}" "$body" >&5
answer=$(cat <&5)
exec 5>&-
[[ $answer == "HTTP/1.1 200"* ]] || fail "the import was refused: $answer"
kill "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""

start_probe run LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE= "$probe" locale
wait_for_page "$shot"
grep -Fxq 'probe languages: "en-US"' "$work/run.out" || fail "the web view was not given en-US"
grep -Fxq 'probe portfolio value: "$25,211"' "$work/run.out" || fail "the portfolio value is not grouped"
close_probe
echo "window under C.UTF-8 groups thousands"
