#!/bin/bash
# Runs present_probe on the display run_xvfb.sh gives it.
set -u
probe=$3
"$probe"
