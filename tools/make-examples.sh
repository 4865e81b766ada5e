#!/usr/bin/env bash
# Writes the example print jobs in examples/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
esc=$'\033'

# An invoice as a business application prints it: PCL text with rules, and
# Code 39 barcode fonts for the invoice and customer numbers. The plug-in
# adds the start and stop characters itself: plain Code 39 (24672) refuses a
# '*' in its data.
{
  printf '%s' "${esc}E${esc}&l0O${esc}&u600D${esc}(10U${esc}(s0p12h10v0s0b4099T"
  printf '%s\r\n' "${esc}*p300x300Y${esc}(s1p14v3b4148TACME Office Supplies Ltd."
  printf '%s\r\n' "${esc}*p300x400Y${esc}(s0p12h10v0s0b4099T12 Harbour Road, Springfield"
  printf '%s' "${esc}*p300x520Y${esc}*c4200a6b0P"
  printf '%s' "${esc}*p300x640YINVOICE  No. INV-20481"
  printf '%s' "${esc}*p300x740YDate 2026-12-01"
  printf '%s\r\n' "${esc}*p2600x640YCustomer C-7731"
  # The symbols stand on their baselines, clear of the text lines above.
  printf '%s' "${esc}*p300x1080Y${esc}(s4p24672TINV-20481"
  printf '\r\n'
  printf '%s' "${esc}*p2600x1080Y${esc}(s114p40v24673TC-7731"
  printf '\r\n'
  printf '%s' "${esc}(s0p12h10v0s0b4099T"
  printf '%s' "${esc}*p300x1300Y${esc}*c4200a4b0P"
  for line in "Qty  Item                              Price     Total" \
              "  4  A4 paper, 500 sheets              4.20     16.80" \
              "  2  Toner cartridge, black           79.00    158.00" \
              " 10  Ballpoint pens, blue              0.35      3.50"; do
    printf '%s\r\n' "${esc}*p300x+100Y${line}"
  done
  printf '%s' "${esc}*p300x+60Y${esc}*c4200a4b0P"
  printf '%s\r\n' "${esc}*p300x+100Y                                  Total   178.30"
  printf '%s' "${esc}*p300x3000YItem codes:"
  printf '%s' "${esc}*p300x3400Y${esc}(s4p30v24680TPaper-A4/500"
  printf '\r'
  printf '%s' "${esc}*p2600x3400Y${esc}(s4p30v24680TToner-BK-79"
  printf '\r\n\f'
  printf '%s' "${esc}E"
} > "$root/examples/invoice.pcl"
echo "make-examples: wrote examples/invoice.pcl"

# A warehouse job: a pallet label with a GS1-128 code (FNC1 written as the
# byte 0x81), shelf labels with EAN-13 codes (drawn by the host's own barcode
# command), an ITF-14 carton code (13 digits, the check digit added) and a
# Code 128 line on the picking list.
write_warehouse() {
  local fnc1=$'\x81' text="${esc}(s0p12h10v0s0b4099T"
  {
    printf '%s' "${esc}E${esc}&l0O${esc}&u600D${esc}(10U${text}"
    printf '%s\r\n' "${esc}*p300x300Y${esc}(s1p14v3b4148TNorthgate Distribution - Warehouse 3"
    printf '%s\r\n' "${text}${esc}*p300x420YGoods in, dock 2          Shipment WH3-2026-1201"
    printf '%s' "${esc}*p300x500Y${esc}*c4500a6b0P"

    printf '%s\r\n' "${esc}*p300x700YPallet label: GTIN 09501101530003, batch ABC123"
    printf '%s' "${esc}*p300x1150Y${esc}(s4p40v24720T${fnc1}0109501101530003${fnc1}10ABC123"
    printf '\r\n'

    printf '%s' "${text}${esc}*p300x1450YShelf labels:"
    local x=300 item
    for item in "Toner, black:400638133393" "Paper A4:590123412345" "Manual:978020137962"; do
      printf '%s' "${text}${esc}*p${x}x1600Y${item%%:*}"
      printf '%s\r' "${esc}*p${x}x2200Y${esc}(s24630T${item##*:}"
      x=$((x + 1600))
    done

    printf '%s' "${text}${esc}*p300x2550YCarton (ITF-14):"
    printf '%s\r\n' "${esc}*p300x3200Y${esc}(s104p60v10,25b24641T1950110153000"

    printf '%s' "${text}${esc}*p300x3550YPicking list 0042:"
    printf '%s\r\n' "${esc}*p300x3900Y${esc}(s4p24700TPICK-0042/A3-17"
    printf '\f%s' "${esc}E"
  } > "$root/examples/warehouse.pcl"
  echo "make-examples: wrote examples/warehouse.pcl"
}
write_warehouse

# A mail piece: an envelope drawn with rules, a return address with a
# six-digit RM4SCC code under it, a stamp box, the recipient's address with
# an Intelligent Mail barcode and its human-readable line (P = 4, below the
# bars), and an Australia Post customer barcode 3 with customer information
# in the C table. Coordinates in 1/600 inch.
write_mail_piece() {
  local text="${esc}(s0p12h10v0s0b4099T"
  {
    printf '%s' "${esc}E${esc}&l0O${esc}&u600D${esc}(10U${text}"
    # The envelope, 8 x 4.5 in, and the stamp box.
    printf '%s' "${esc}*p150x300Y${esc}*c4800a6b0P${esc}*p150x2994Y${esc}*c4800a6b0P"
    printf '%s' "${esc}*p150x300Y${esc}*c6a2700b0P${esc}*p4944x300Y${esc}*c6a2700b0P"
    printf '%s' "${esc}*p4100x450Y${esc}*c700a4b0P${esc}*p4100x1146Y${esc}*c700a4b0P"
    printf '%s' "${esc}*p4100x450Y${esc}*c4a700b0P${esc}*p4796x450Y${esc}*c4a700b0P"
    printf '%s' "${esc}*p4230x760YPOSTAGE${esc}*p4310x880YPAID"
    # Return address; the RM4SCC code ends at the cursor.
    printf '%s' "${esc}*p360x560YNorthgate Distribution"
    printf '%s' "${esc}*p360x660YWarehouse 3, Dock Road"
    printf '%s' "${esc}*p360x760YSpringfield 40412"
    printf '%s' "${esc}*p1100x1000Y${esc}(s24780T305716"
    printf '\r\n'
    # Recipient, Intelligent Mail with its line below the bars.
    printf '%s' "${text}${esc}*p1900x1600YMs. Jane Citizen"
    printf '%s' "${esc}*p1900x1700Y1200 Harbour Street, Suite 4"
    printf '%s' "${esc}*p1900x1800YSpringfield, IL 62701-1234"
    printf '%s' "${esc}*p1900x2100Y${esc}(s4p24790T0070012345612345678962701123401"
    printf '\r\n'
    # Australia Post customer barcode 3, customer information "AB12 #9".
    printf '%s' "${text}${esc}*p360x2600YAustralia Post customer barcode 3:"
    printf '%s' "${esc}*p360x2850Y${esc}(s24787T39987520,AB12 #9"
    printf '\r\n\f%s' "${esc}E"
  } > "$root/examples/mail-piece.pcl"
  echo "make-examples: wrote examples/mail-piece.pcl"
}
write_mail_piece
