#!/usr/bin/env bash
# Printing through the system's print service: starts a private CUPS
# scheduler (own port, own folders) with a PDF printer (cups-pdf) as its
# default and runs the printing test program against it, which checks that
# each printed bill arrives at the printer as a PDF page of the bill's size
# and that the job the program handed to CUPS holds the bill's text. (The
# printer's own PDF cannot be read back as text: on its way through
# PostScript the embedded CJK fonts lose their character map.)
#
#   test-cups-print.sh PRINT_TEST_PROGRAM
#
# A missing tool or a scheduler that does not come up is a failure, never a
# skip: printing is part of the program.
set -euo pipefail

program=${1:?usage: test-cups-print.sh PRINT_TEST_PROGRAM}
fail() { echo "test-cups-print: $*" >&2; exit 1; }

for tool in cupsd lpadmin lpstat pdftotext python3; do
  command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin:/sbin" command -v "$tool" >/dev/null \
    || fail "$tool is missing (scripts/setup installs cups, printer-driver-cups-pdf, poppler-utils)"
done
export PATH="$PATH:/usr/sbin:/sbin"
backend=/usr/lib/cups/backend/cups-pdf
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -x "$backend" ] && [ -f "$ppd" ] || fail "the PDF printer is missing (package printer-driver-cups-pdf)"
# The PDF printer reads its settings from /etc/cups only, and runs as root.
[ -w /etc/cups ] || fail "needs to write /etc/cups for the PDF printer's settings (run as root)"

work=$(mktemp -d /tmp/lanxu-cups.XXXXXX)
# The print filters run as an unprivileged user and must reach the spool.
chmod 755 "$work"
instance="lanxu-test-$$"
pdfconf="/etc/cups/cups-pdf-$instance.conf"
cupsd_pid=""
cleanup() {
  local rc=$?
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  if [ $rc -ne 0 ] && [ -f "$work/log/error_log" ]; then
    echo "--- scheduler log ---" >&2
    tail -n 40 "$work/log/error_log" >&2
  fi
  rm -f "$pdfconf"
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mkdir -p "$work/root/ppd" "$work/root/ssl" "$work/spool/tmp" "$work/cache" "$work/state" "$work/log" \
         "$work/out" "$work/pdfspool" "$work/home"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

cat >"$work/cups-files.conf" <<EOF
ServerRoot $work/root
ServerKeychain $work/root/ssl
CreateSelfSignedCerts no
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
Printcap $work/printcap
ServerBin /usr/lib/cups
DataDir /usr/share/cups
SystemGroup root
EOF
cat >"$work/cupsd.conf" <<EOF
LogLevel info
Listen 127.0.0.1:$port
Browsing No
WebInterface No
# The documents stay in the spool, as the program handed them over.
PreserveJobFiles Yes
DefaultAuthType None
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$pdfconf" <<EOF
Out $work/out
AnonDirName $work/out
Spool $work/pdfspool
Grp root
Label 0
Log $work/log
LogType 3
EOF

cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER="127.0.0.1:$port"
ready=""
for _ in $(seq 1 100); do
  kill -0 "$cupsd_pid" 2>/dev/null || fail "the CUPS scheduler stopped at start"
  if lpstat -r 2>/dev/null | grep -q "is running"; then ready=1; break; fi
  sleep 0.2
done
[ -n "$ready" ] || fail "the CUPS scheduler did not answer on $CUPS_SERVER within 20 s"

lpadmin -p LanxuPDF -E -v "cups-pdf:/$instance" -P "$ppd" || fail "cannot add the PDF printer"
lpadmin -d LanxuPDF || fail "cannot make the PDF printer the default"
[ "$(lpstat -d)" = "system default destination: LanxuPDF" ] || fail "default printer not set: $(lpstat -d)"

# The program finds the printer as any user's program would: the
# scheduler's default, no personal choice in the way.
unset PRINTER LPDEST
export HOME="$work/home"
export LANXU_PRINT_OUT="$work/out" LANXU_PRINT_SPOOL="$work/spool"
"$program" || fail "the printing test program failed"

echo "test-cups-print: both print paths reached the PDF printer"
