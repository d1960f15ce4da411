# Sourced by the scripts that start the test host.
#
# start_test_host HOST [ARGS...]: starts the test host HOST in the background
# and waits for its first line, which names its loopback port; sets
# `test_host_pid` and `test_host_port`. Returns 1, with the line it said
# instead in `test_host_line`, when it says anything else or nothing within
# a minute. The caller stops the host (kill "$test_host_pid").
start_test_host() {
  coproc TEST_HOST { exec "$@"; }
  test_host_pid=$TEST_HOST_PID
  test_host_line=""
  read -r -t 60 test_host_line <&"${TEST_HOST[0]}"
  [[ $test_host_line =~ ^listening\ http://127\.0\.0\.1:([0-9]+)$ ]] || return 1
  test_host_port=${BASH_REMATCH[1]}
}
