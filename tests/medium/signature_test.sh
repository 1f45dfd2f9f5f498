#!/usr/bin/env bash
# The signed medium of prepare.sh: osslsigncode accepts SETUP.EXE's SHA-256 Authenticode
# signature against the test certificate and refuses it against another; without its
# signature it is the tree's SETUP.EXE byte for byte; the documentation files carry the
# signed file's time stamp; signing the same medium again a moment later gives the same
# bytes and stamps.
#   signature_test.sh SOURCE-ROOT WINDOWS-TREE OUT
set -uo pipefail
root=$1 tree=$2 out=$3
built="$tree/setup/SETUP.EXE"
signed="$out/media/signed/SETUP.EXE"
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

report=$(osslsigncode verify -CAfile "$out/keys/vendor.pem" -in "$signed" 2>&1) ||
    fail "the signature is not accepted against the test certificate: $report"
grep -q 'Signature verification: ok' <<<"$report" || fail "no verified signature in: $report"
grep -qi 'Message digest algorithm *: SHA256' <<<"$report" || fail "the signature is not SHA-256: $report"
grep -q 'CN=Corvex Test Vendor' <<<"$report" || fail "the signer is not the test certificate: $report"

# A certificate of another key is no authority for this signature.
other=$(mktemp -d)
trap 'rm -rf "$other"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Corvex Test Vendor" \
    -keyout "$other/other.key" -out "$other/other.pem" 2>/dev/null
osslsigncode verify -CAfile "$other/other.pem" -in "$signed" >/dev/null 2>&1 &&
    fail "the signature is accepted against a certificate that did not make it"

osslsigncode remove-signature -in "$signed" -out "$other/unsigned.exe" >/dev/null 2>&1 ||
    fail "osslsigncode finds no signature to remove"
cmp -s "$built" "$other/unsigned.exe" ||
    fail "SETUP.EXE without its signature is not the built one: $(cmp "$built" "$other/unsigned.exe" 2>&1)"

[ -x "$signed" ] || fail "the signed SETUP.EXE lost its run bit"
# The signature is not older than its certificate: the medium's time (the last commit's)
# is earlier than the start of the certificate made for this run, which it then takes.
signing=$(sed -n 's/^[[:space:]]*Signing time: //p' <<<"$report" | head -n 1)
start=$(openssl x509 -in "$out/keys/vendor.pem" -noout -startdate | sed 's/^notBefore=//')
[ -n "$signing" ] && [ "$(date -d "$signing" +%s)" -ge "$(date -d "$start" +%s)" ] ||
    fail "the signing time $signing is earlier than the certificate's start $start"
"$root/scripts/make-medium" --verify "$out/media/signed" --build "$tree" --sign-cert "$out/keys/vendor.pem" \
    >"$other/verify" 2>&1 && grep -qF "SETUP.EXE signed by" "$other/verify" ||
    fail "--verify of the signed medium: $(cat "$other/verify")"

for name in README.TXT CORVEX.TXT LICENSE.TXT VENDOR.TXT WHATSNEW.TXT FILE_ID.DIZ ORDER.TXT; do
    [ "$(stat -c %Y "$out/media/signed/$name")" = "$(stat -c %Y "$signed")" ] ||
        fail "$name does not carry the signed SETUP.EXE's time stamp"
done

# The medium's time of the first signing, whatever has been committed since.
sleep 1
SOURCE_DATE_EPOCH=$(stat -c %Y "$signed") CX_SIGN_PASSWORD=$(cat "$out/keys/password") \
    "$root/scripts/make-medium" --build "$tree" \
    --sign-cert "$out/keys/vendor.pem" --sign-key "$out/keys/vendor.key" \
    "$out/product" "$root/sample/docs" "$other/again" >/dev/null 2>&1 || fail "the second signing failed"
cmp -s "$signed" "$other/again/SETUP.EXE" || fail "signing the same medium again gave other bytes"
[ "$(stat -c %Y "$signed")" = "$(stat -c %Y "$other/again/SETUP.EXE")" ] ||
    fail "signing the same medium again gave another time stamp"

# A time-stamp server is asked: one that does not answer (nothing listens on this port of
# the loopback) fails the signing, named, and nothing is made.
status=0
CX_SIGN_PASSWORD=$(cat "$out/keys/password") "$root/scripts/make-medium" --build "$tree" \
    --sign-cert "$out/keys/vendor.pem" --sign-key "$out/keys/vendor.key" \
    --sign-timestamp http://127.0.0.1:9/ "$out/product" "$root/sample/docs" "$other/stamped" \
    >/dev/null 2>"$other/err" || status=$?
[ $status -eq 1 ] && grep -qF -- "--sign-timestamp http://127.0.0.1:9/" "$other/err" ||
    fail "an unanswered time-stamp server: exit code $status: $(cat "$other/err")"
[ ! -e "$other/stamped" ] || fail "an unanswered time-stamp server: a medium was made"

[ $failures -eq 0 ] && echo "signed medium: all checks passed"
exit $((failures > 0))
