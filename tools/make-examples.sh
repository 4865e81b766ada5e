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

# A parts label: Data Matrix codes at several module sizes (B, dots of
# 1/600 in). The data of a two-dimensional barcode font ends only at the next
# ESC, so a text font selection ends each symbol. The label's main code holds
# an ISO/IEC 15434 message whose record and group separators (RS, GS) and
# end (EOT) are written as hex escapes, '#' having been made the escape
# character by ESC**35H; the long description goes in two symbols joined by
# Structured Append (S: position, count, file identification).
write_parts_label() {
  local text="${esc}(s0p12h10v0s0b4099T" small="${esc}(s0p16.67h8.5v0s0b4099T"
  {
    printf '%s' "${esc}E${esc}&l0O${esc}&u600D${esc}(10U${esc}**35H${text}"
    printf '%s\r\n' "${esc}*p300x300Y${esc}(s1p14v3b4148TPrecision Parts GmbH - Parts Label"
    printf '%s' "${esc}*p300x380Y${esc}*c4500a6b0P"

    printf '%s' "${text}${esc}*p300x560YPart 4711-0815  Hex socket screw M8 x 30, A2"
    printf '%s' "${esc}*p300x660YLot 2026-48-A   Qty 50   Serial SN20261201-0042"
    # The label's main code, 12-dot modules (printed at 300 dpi, 6 dots).
    printf '%s' "${esc}*p300x1500Y${esc}(s12b24820T"
    printf '%s' "[)>#1E06#1DP4711-0815#1D1TLOT2026-48-A#1DQ50#1DSSN20261201-0042#1E#04"
    printf '%s' "${small}${esc}*p300x1560YISO/IEC 15434 record (12 dots)"

    # Part, lot and serial number alone: 7 and 5 dots at 600 dpi, 4 dots
    # (printed at 300 dpi, 2 dots).
    printf '%s' "${esc}*p1500x1500Y${esc}(s7b24820T4711-0815"
    printf '%s' "${small}${esc}*p1500x1560YPart (7 dots)"
    printf '%s' "${esc}*p2500x1500Y${esc}(s5b24820T2026-48-A"
    printf '%s' "${small}${esc}*p2500x1560YLot (5 dots)"
    printf '%s' "${esc}*p3400x1500Y${esc}(s4b24820TSN20261201-0042"
    printf '%s' "${small}${esc}*p3400x1560YSerial (4 dots)"

    # A rectangle (sizes 25-30) for the narrow edge of the label.
    printf '%s' "${esc}*p300x2050Y${esc}(s25,30h8b24820T4711-0815/50"
    printf '%s' "${small}${esc}*p300x2110YRectangular, 8 dots"

    # The description in two symbols of one sequence (file 17, 42).
    printf '%s' "${esc}*p300x2700Y${esc}(s6b1,2,17,42s24820T"
    printf '%s' "Hex socket head cap screw ISO 4762, M8 x 30 mm, "
    printf '%s' "${esc}*p1400x2700Y${esc}(s6b2,2,17,42s24820T"
    printf '%s' "stainless steel A2-70, box of 50, RoHS"
    printf '%s' "${small}${esc}*p300x2760YDescription, symbols 1 and 2 of 2 (6 dots)"
    printf '\f%s' "${esc}E"
  } > "$root/examples/parts-label.pcl"
  echo "make-examples: wrote examples/parts-label.pcl"
}
write_parts_label

# A shipping label: sender and recipient, the carrier's tracking number as a
# Code 128 line, a QR Code with the tracking link (24861: P level, S mode, B
# module size) and a PDF417 with the carrier's ISO/IEC 15434 shipment record
# (P level; S row height, ratio, module width in mils), its separators as hex
# escapes.
write_shipping_label() {
  local text="${esc}(s0p12h10v0s0b4099T" small="${esc}(s0p16.67h8.5v0s0b4099T"
  local tracking="1Z999AA10123456784"
  {
    printf '%s' "${esc}E${esc}&l0O${esc}&u600D${esc}(10U${esc}**35H${text}"
    printf '%s\r\n' "${esc}*p300x300Y${esc}(s1p14v3b4148TParcel Express"
    printf '%s' "${esc}*p300x380Y${esc}*c4500a6b0P"
    printf '%s' "${text}${esc}*p300x520YFrom: ACME Office Supplies Ltd., 12 Harbour Road, Springfield"
    printf '%s' "${esc}*p300x700YTo:   Northgate Distribution"
    printf '%s' "${esc}*p300x800Y      Warehouse 3, Dock 2"
    printf '%s' "${esc}*p300x900Y      400 Industrial Way"
    printf '%s' "${esc}*p300x1000Y      Albany NY 12205  USA"
    printf '%s' "${esc}*p2900x700YWeight 10.1 kg   Parcel 1/1"
    printf '%s' "${esc}*p300x1150Y${esc}*c4500a4b0P"

    # The tracking link: QR Code, level M, byte mode, 9-dot modules.
    printf '%s' "${esc}*p300x1850Y${esc}(s2p3s9b24861T"
    printf '%s' "https://track.example.com/${tracking}"
    printf '%s' "${small}${esc}*p300x1910YTrack online"
    # The shipment record: PDF417, level 5, rows 3 modules high, 15 mils.
    printf '%s' "${esc}*p1400x1850Y${esc}(s5p3,1,3,15s24850T"
    printf '%s' "[)>#1E01#1D96${tracking}#1DUPSN#1D12345E#1D089#1D#1D1/1#1D10.1#1DY"
    printf '%s' "#1D400 Industrial Way#1DAlbany#1DNY#1E#04"
    printf '%s' "${small}${esc}*p1400x1910YShipment record"

    printf '%s' "${text}${esc}*p300x2150YTracking number ${tracking}"
    printf '%s\r\n' "${esc}*p300x2800Y${esc}(s4p60v24700T${tracking}"
    printf '\f%s' "${esc}E"
  } > "$root/examples/shipping-label.pcl"
  echo "make-examples: wrote examples/shipping-label.pcl"
}
write_shipping_label

# A parcel label written in the host command language, as a shipping
# system's label printer driver sends it: the MaxiCode from XBCP options and
# XBAR data, the tracking details as a Data Matrix whose data is streamed
# from TEXT commands (BARC 120; the symbol prints before the next command
# that is not TEXT), and a QR Code with a tracking link (BARC 102, raw data
# up to ~END). Lengths in dots of 1/600 inch (UNIT D).
write_parcel_label() {
  {
    printf '%s' "${esc}E^/^UNIT D;FONT 1,14;"
    printf '%s' "MAP 300,400;TEXT 'PARCEL - Northgate Distribution';"
    printf '%s' "MAP 300,520;BLK 4200,6;FONT 0,10;"
    printf '%s' "MAP 300,700;TEXT 'SHIP TO: Ms. Jane Citizen';"
    printf '%s' "MAP 300,800;TEXT '1200 Harbour Street, Springfield IL 62701';"
    # MaxiCode, mode 2: postal code 627011234, country 840, service 001; the
    # message's separators as hex escapes after "#" (HXNR 35).
    printf '%s' "MAP 300,1600;HXNR 35;XBCP 0,8;XBCP 1,2;XBCP 2,1;XBCP 3,1;"
    printf '%s' "XBCP 4,627011234;XBCP 5,840;XBCP 6,1;"
    printf '%s' "XBAR 0;[)>#1E01#1D961Z12345678#1DNGTE#1D1/1#1D4.2#1DY#1E#04~XEND;"
    # Data Matrix of the tracking details, streamed from three TEXT strings
    # (CR LF after each of the first two).
    printf '%s' "MAP 1400,1600;BARC 120,8,1,24;"
    printf '%s' "TEXT '1Z12345678',N;TEXT 'NGTE 4.2 KG',N;TEXT 'PIECE 1/1';"
    # QR Code with the tracking link, module 8 dots, level M.
    printf '%s' "MAP 2300,1600;BARC 102,8,1,40,3,2;https://track.example.com/1Z12345678~END;"
    printf '%s' "MAP 300,1800;FONT 0,10;TEXT 'Tracking 1Z12345678';"
    printf '%s' "EXIT;"
    printf '\f%s' "${esc}E"
  } > "$root/examples/parcel-label.pcl"
  echo "make-examples: wrote examples/parcel-label.pcl"
}
write_parcel_label
