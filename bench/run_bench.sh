#!/usr/bin/env bash
# Times vellorin-cli against find on one tree:  bench/run_bench.sh ROOT [RUNS]
# run_bench.py does the work and says what it measures; see bench/README.md.
set -euo pipefail
exec python3 "$(dirname "${BASH_SOURCE[0]}")/run_bench.py" "$@"
