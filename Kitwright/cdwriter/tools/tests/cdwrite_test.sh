#!/bin/sh
# cdwrite end to end: lists the simulated drive, writes a folder's image
# file, burns the folder to the simulated drive and finds the disc's
# sectors equal to the image file; isoinfo reads the image back.
set -eu
cdwrite=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/docs"
printf 'install notes\n' > "$work/src/README"
head -c 70000 /dev/zero | tr '\0' 'k' > "$work/src/docs/Machine.cfg"

"$cdwrite" --list --simulated | grep -q '^0  1:0:0,D: MIVOSIM  CD-RW SIMULATOR  1.00  (writer)$'
"$cdwrite" --image "$work/a.iso" --volume "Platform One" "$work/src" >/dev/null
isoinfo -d -i "$work/a.iso" | grep -q 'Volume id: PLATFORM ONE'
isoinfo -J -f -i "$work/a.iso" | grep -q '^/docs/Machine.cfg;1$'
"$cdwrite" --burn --simulated --dump "$work/disc.iso" --volume "Platform One" "$work/src" \
  | grep -q 'open for a further session'
cmp "$work/a.iso" "$work/disc.iso"
"$cdwrite" --burn --simulated --close-disc "$work/src" | grep -q 'closed'
# A missing folder is a clear error, not an empty disc.
if "$cdwrite" --image "$work/b.iso" "$work/none" 2>"$work/err"; then exit 1; fi
grep -q 'is not a folder' "$work/err"
test ! -e "$work/b.iso"
# An image that cannot be made says why in words.
mkdir "$work/taken.iso"
if "$cdwrite" --image "$work/taken.iso" "$work/src" 2>"$work/err" >/dev/null; then exit 1; fi
grep -q 'the image file cannot be made (error 3)' "$work/err"
echo ok
