# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source this
# Shared by the build and test scripts: the repository root, the job count
# and timed, clearly marked steps for logs read in CI. Source it, don't run it.

repoRoot="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The machines this runs on have two cores; more jobs only thrash.
buildJobs="${FX_JOBS:-2}"

# Plain output: CI logs are files, not terminals.
export GTEST_COLOR=no
export CLICOLOR=0

stepTimes=()
currentStep=""

# step NAME COMMAND...: runs COMMAND between banners and records its duration.
step() {
  local name="$1"
  shift
  local start=$SECONDS
  currentStep="$name"
  printf '\n==> %s\n' "$name"
  "$@"
  currentStep=""
  local took=$((SECONDS - start))
  printf '<== %s (%ds)\n' "$name" "$took"
  stepTimes+=("$(printf '%6ds  %s' "$took" "$name")")
}

printStepTimes() {
  printf '\nstep times:\n'
  printf '%s\n' "${stepTimes[@]}"
  printf '%6ds  total\n' "$SECONDS"
}

# Installed as an EXIT trap: names the step that failed, so the cause is
# easy to find at the end of a long log.
reportOutcome() {
  local status=$?
  ((${#stepTimes[@]})) && printStepTimes
  if ((status != 0)); then
    printf '\nFAILED (exit %d)%s\n' "$status" "${currentStep:+ in step: $currentStep}"
  fi
  return "$status"
}
