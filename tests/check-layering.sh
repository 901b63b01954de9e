#!/usr/bin/env bash
# Fails when a subsystem includes a header of a higher subsystem. Seams that a
# lower subsystem may see are headers named *IF.h or *Record*.h (interfaces and
# plain records that the higher subsystem exposes for exactly that purpose).
set -u
root=${1:-.}
order=(colour framework charts engine app jobs views frontend)
bad=0
for i in "${!order[@]}"; do
  sub=${order[$i]}
  [ -d "$root/$sub" ] || continue
  for j in "${!order[@]}"; do
    [ "$j" -gt "$i" ] || continue
    higher=${order[$j]}
    hits=$(grep -rn -E "^\s*#\s*include\s*[\"<]$higher/" "$root/$sub" --include='*.h' --include='*.cpp' \
           | grep -v -E "$higher/[A-Za-z0-9_]*(IF|Record[A-Za-z]*)\.h" || true)
    if [ -n "$hits" ]; then
      echo "$sub must not include headers of $higher:"
      echo "$hits"
      bad=1
    fi
  done
done
[ $bad -eq 0 ] && echo "layering ok"
exit $bad
