#!/bin/sh
# Runs a test program in a network namespace of its own, with only the
# loopback interface, which is brought up. Tests that bind the program's fixed
# UDP ports then run side by side, each with ports of its own. Needs root (CI
# runs as root); tests/CMakeLists.txt uses it only where it works.
exec unshare --net -- sh -c 'ip link set lo up && exec "$@"' private_network "$@"
