#!/usr/bin/env bash
# Writes the example print jobs in examples/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
esc=$'\033'

# An invoice as a business application prints it: PCL text with rules, and
# Code 39 barcode fonts for the invoice and customer numbers.
{
  printf '%s' "${esc}E${esc}&l0O${esc}&u600D${esc}(10U${esc}(s0p12h10v0s0b4099T"
  printf '%s\r\n' "${esc}*p300x300Y${esc}(s1p14v3b4148TACME Office Supplies Ltd."
  printf '%s\r\n' "${esc}(s0p12h10v0s0b4099T12 Harbour Road, Springfield"
  printf '%s' "${esc}*p300x520Y${esc}*c4200a6b0P"
  printf '%s\r\n' "${esc}*p300x640YINVOICE        No. INV-20481          Date 2026-12-01"
  printf '%s' "${esc}*p300x800Y${esc}(s24672T*INV-20481*"
  printf '\r\n'
  printf '%s' "${esc}(s0p12h10v0s0b4099T${esc}*p2600x800YCustomer C-7731"
  printf '%s' "${esc}*p2600x900Y${esc}(s114p40v24673TC-7731"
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
  printf '%s' "${esc}*p300x3200Y${esc}(s4p30v24680TPaper-A4/500"
  printf '\r'
  printf '%s' "${esc}*p2300x3200Y${esc}(s4p30v24680TToner-BK-79"
  printf '\r\n\f'
  printf '%s' "${esc}E"
} > "$root/examples/invoice.pcl"
echo "make-examples: wrote examples/invoice.pcl"
