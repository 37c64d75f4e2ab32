# Sourced by the lookupd benchmarks: the synthetic callbook of $stations stations in
# $dir/sam, built by samapi generate and import at the first run and kept for the next,
# registered in $dir/registry (SAMAPI_REGISTRY) for the daemon. Needs $bin, $dir and
# $stations.
mkdir -p "$dir"
export SAMAPI_REGISTRY="$dir/registry"
unset SAMAPI
if [ ! -f "$dir/sam/callbook.sqlite" ]; then
  echo "building a callbook of $stations stations in $dir"
  "$bin/samapi" generate --records "$stations" --seed 7 "$dir/uls" > /dev/null
  "$bin/samapi" import --uls "$dir/uls" --release "BENCH" "$dir/sam" > /dev/null
fi
"$bin/samapi" load "$dir/sam" > /dev/null
