#!/usr/bin/env bash
# Builds and starts the local share service for trying the program by hand. It
# serves the share operations from tests/online/fixtures/share on 127.0.0.1
# (port 8580; "--port N" for another) until Ctrl+C, and says how to point the
# program at it; "--update current" serves the update case "current" of
# tests/online/fixtures/update with the data files its index names. Arguments go
# to the service ("--help" lists them).
#
# Only the service is built (into build/service), not the program's data set.
# The data files an update case needs come from "--data FOLDER" when given,
# else from the release build's data set (build/release/bin/data, which
# scripts/run.sh makes) when it holds them all, else only those files are
# generated in build/service.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/service"
release_data="$root/build/release/bin/data"

# The update case and whether a data folder is given, read as the service reads
# its arguments (an option's value may follow it or "=").
update_case=""
data_given=0
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
    --update) update_case=${args[i + 1]:-} ;;
    --update=*) update_case=${args[i]#--update=} ;;
    --data | --data=*) data_given=1 ;;
    esac
    case "${args[i]}" in
    --port | --fixtures | --update | --data | --serve) i=$((i + 1)) ;;
    esac
done

# The folder of an update case: the name itself when it is a folder, else the
# case of that name in tests/online/fixtures/update.
update_case_folder() {
    if [[ -d "$1" ]]; then
        echo "$1"
    else
        echo "$root/tests/online/fixtures/update/$1"
    fi
}

# The plain file names the index up.txt of an update case folder names that the
# folder does not hold: the data files the service serves from a data folder.
data_files_lacking() {
    local folder=$1 name
    [[ -f "$folder/up.txt" ]] || return 0
    grep -i '^filename[0-9]*=' "$folder/up.txt" | cut -d= -f2- | tr -d '\r' | while IFS= read -r name; do
        if [[ -n "$name" && "$name" != */* && ! -e "$folder/$name" ]]; then
            echo "$name"
        fi
    done
}

"$root/scripts/setup.sh"

if [[ ! -x "$build/bin/share_service" ]]; then
    echo "First start: building share_service in $build (a minute or two; later starts are quick)."
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUZ_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target share_service

data_args=()
if [[ -n "$update_case" && $data_given -eq 0 ]]; then
    mapfile -t lacking < <(data_files_lacking "$(update_case_folder "$update_case")")
    in_release=1
    for name in "${lacking[@]}"; do
        [[ -f "$release_data/$name" ]] || in_release=0
    done
    if ((${#lacking[@]} > 0 && in_release)); then
        data_args=(--data "$release_data")
    else
        # Only the files the index names that the build makes; the service
        # answers any other as missing.
        targets=()
        first_time=0
        for name in "${lacking[@]}"; do
            if ninja -C "$build" -t query "bin/data/$name" >/dev/null 2>&1; then
                targets+=("bin/data/$name")
                [[ -f "$build/bin/data/$name" ]] || first_time=1
            fi
        done
        if ((first_time)); then
            echo "Generating the data files the update case names (${lacking[*]}) in $build/bin/data;"
            echo "the first time this takes a while (a few minutes, depending on the computer)."
            echo "A release build (scripts/run.sh) would have them ready in $release_data."
        fi
        if ((${#targets[@]} > 0)); then
            cmake --build "$build" --target "${targets[@]}"
        fi
    fi
fi

exec "$build/bin/share_service" "${data_args[@]}" "$@"
