# Helpers of the chooser's window tests, over menus_lib.sh: the rows of its
# list, which starts at picture line 42 with rows of 8 lines.

# list_row_ink FILE ROW: how many pixels of row ROW (0 first) of the
# chooser's list are in the menus' foreground colour (0: an empty row).
list_row_ink() {
    local y=$((42 + 8 * $2))
    local area="$((270 * SCALE))x$((8 * SCALE))+$(window_x 20)+$(window_y "$y")"
    convert "$1" -crop "$area" +repage -fill white -opaque "rgb(0,0,255)" -fill black +opaque white \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}

# list_rows FILE: how many rows of the list hold anything.
list_rows() {
    local n=0
    while [ "$n" -lt 16 ] && [ "$(list_row_ink "$1" "$n")" -gt 0 ]; do n=$((n + 1)); done
    echo "$n"
}

# title_says TEXT: the window's title (which repeats the picture's message)
# holds TEXT within fifteen seconds.
title_says() {
    for _ in $(seq 1 75); do
        xdotool getwindowname "$WINDOW" | grep -qF -- "$1" && return 0
        sleep 0.2
    done
    return 1
}
