#!/usr/bin/env bash
# Writes tests/corpus/*.pcl: print jobs that hold no barcode request and no
# command of the plug-in, so the filter must hand each of them back byte for
# byte (tests/host/corpus_test.cpp, tools/compare-builds.sh, the fuzzer's
# seeds). Bash and printf only; the same bytes on every machine: binary
# filler comes from a fixed linear congruential generator.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/tests/corpus"
mkdir -p "$out"

esc=$'\033'
so=$'\016'
si=$'\017'
crlf=$'\r\n'
uel="${esc}%-12345X"

declare -a hex_of
for ((i = 0; i < 256; ++i)); do printf -v "hex_of[i]" '\\x%02x' "$i"; done

# -- pseudo-random numbers ------------------------------------------------------

lcg=1
# The next number 0..32767 in $rnd (the C library's classic generator; bash
# arithmetic is 64-bit, so the result does not depend on the machine).
next_random() {
  lcg=$(((lcg * 1103515245 + 12345) & 0x7fffffff))
  rnd=$((lcg >> 16))
}
random_below() { # n: $rnd in 0..n-1
  next_random
  rnd=$((rnd % $1))
}

# -- binary filler --------------------------------------------------------------

# Byte codes of a text, space-separated, in $REPLY.
codes_of() {
  local text=$1 codes="" i code
  for ((i = 0; i < ${#text}; ++i)); do
    printf -v code '%d' "'${text:i:1}"
    codes+="$((code & 255)) "
  done
  REPLY=$codes
}

# Pieces that the parser acts on in the open stream and must ignore inside
# counted binary data: escape characters, '%', shift bytes, command
# introducers, barcode font selections, transparent data, universal exits.
declare -a pcl_pieces other_pieces
for piece in "$esc" "%" "%%BIN" "$so" "$si" "^/^" "^/^MAP 1,2;EXIT;" \
             "${esc}(s24672T" "${esc}(s24672TABC"$'\r' "${esc})s1p24672T${so}ABC${si}" \
             "${esc}&p5X" "${esc}(s1p40v24700T" "~END" "${esc}E" "${esc}*b12W" \
             "${esc}&f0S" "^/^TEXT 'x';" "${esc}(s9002T" "${esc}%1B"; do
  codes_of "$piece"
  pcl_pieces+=("$REPLY")
  other_pieces+=("$REPLY")
done
# Inside counted PCL data even a universal exit is only data; inside another
# language it would end the section, so that filler never holds one.
codes_of "$uel"
pcl_pieces+=("$REPLY")
codes_of "@PJL ENTER LANGUAGE=PCL$crlf"
pcl_pieces+=("$REPLY")

# filler COUNT POOL: COUNT bytes, mostly random, now and then one of the
# pieces in the array named POOL (cut short at the end).
filler() {
  local count=$1 fmt="" n=0 code
  local -n pool=$2
  while ((n < count)); do
    next_random
    if ((rnd % 29 == 0)); then
      random_below ${#pool[@]}
      for code in ${pool[rnd]}; do
        ((n < count)) || break
        fmt+=${hex_of[code]}
        n=$((n + 1))
      done
    else
      fmt+=${hex_of[rnd & 255]}
      n=$((n + 1))
    fi
    if ((${#fmt} >= 4096)); then
      printf "$fmt"
      fmt=""
    fi
  done
  printf "$fmt"
}
binary() { filler "$1" pcl_pieces; }

# -- text ----------------------------------------------------------------------

words=(the of and invoice order delivery customer account balance total amount
       price quantity item number date page report summary shipment warehouse
       north south east west region payment terms net days discount
       "50%" "off" "100%" "tax" "VAT" "#4711" "(see" "note)" "a/b" "2^10" "x^y"
       "~tilde" "ref:" "ESC" "s24672T" "\\path" "'quoted'" "\"double\"" "semi;colon")

# A line of 4..12 words in $REPLY.
sentence() {
  local count i line=""
  random_below 9
  count=$((rnd + 4))
  for ((i = 0; i < count; ++i)); do
    random_below ${#words[@]}
    line+="${line:+ }${words[rnd]}"
  done
  REPLY=$line
}

pcl_fonts=("${esc}(s0p12h10v0s0b4099T" "${esc}(s1p12v0s0b4148T" "${esc}(s1p12v1s3b16901T"
           "${esc}(s0p16.67h8.5v0s0b4102T" "${esc}(s1p14v0s3b4101T" "${esc}(s0p10h12v0s0b3T")
symbol_sets=("${esc}(10U" "${esc}(8U" "${esc}(0N" "${esc}(19U" "${esc}(9N")

page_setup() {
  printf '%s' "${esc}E${esc}&l26a0o6d0e66F${esc}&u600D${esc}*t300R"
}

# -- the jobs ------------------------------------------------------------------

# Pages of text: cursor moves, fonts, symbol sets, rules, a secondary font
# shifted in and out, underlining, Latin-1 characters, '%' and '^' in text.
text_pages() {
  lcg=101
  local page line y
  page_setup
  printf '%s' "${esc}(10U${esc}(s0p12h10v0s0b4099T${esc})8U${esc})s1p12v0s3b4148T${esc}&k2G"
  for ((page = 1; page <= 7; ++page)); do
    printf '%s' "${esc}*p300x400Y${esc}(s1p18v0s3b4148TQuarterly report, page $page$crlf"
    printf '%s' "${esc}*p300x460Y${esc}*c4200a4b0P${esc}(s0p12h10v0s0b4099T"
    y=560
    for ((line = 0; line < 48; ++line)); do
      sentence
      random_below 6
      case $rnd in
        0) printf '%s' "${esc}*p300x${y}Y" ;;
        1) printf '%s' "${esc}&a$((line + 8))R${esc}&a10C" ;;
        2) printf '%s' "${esc}*p+0x+50Y" ;;
        3) random_below ${#pcl_fonts[@]}; printf '%s' "${esc}*p300x${y}Y${pcl_fonts[rnd]}" ;;
        4) random_below ${#symbol_sets[@]}; printf '%s' "${esc}*p300x${y}Y${symbol_sets[rnd]}" ;;
        5) printf '%s' "${esc}*p300x${y}Y${esc}&d0D" ;;
      esac
      printf '%s' "$REPLY"
      random_below 8
      case $rnd in
        0) printf '%s' " ${so}secondary font${si} back" ;;
        1) printf ' Gr\374\337e, \351t\351, \243 12, \2450.50' ;;
        2) printf '%s' " ${esc}&d@ (50% off, now 25%)" ;;
        3) printf '%s' " ${esc}*c300a4b0P" ;;
        4) printf '%s' " ^ alone, ^^ twice, ^/ half" ;;
      esac
      printf '%s' "$crlf"
      y=$((y + 50))
    done
    printf '%s' "${esc}*p300x6200Y${esc}*c4200a2b25g2P${esc}*p300x6300YPage $page of 7"$'\r\f'
  done
  printf '%s' "${esc}E"
}

# Soft fonts: headers (ESC)s<n>W) and characters (ESC*c<n>E ESC(s<n>W) whose
# binary data holds escape characters, '%', SO/SI, introducers and barcode
# font selections; then text in the downloaded fonts.
soft_fonts() {
  lcg=202
  local id code size
  page_setup
  for id in 42 77; do
    printf '%s' "${esc}*c${id}D${esc})s64W"
    printf '\x00\x40\x00\x02\x00\x00\x00\x00'
    binary 56
    for ((code = 32; code < 127; ++code)); do
      random_below 300
      size=$((rnd + 40))
      printf '%s' "${esc}*c${code}E${esc}(s${size}W"
      printf '\x04\x00\x0e\x01'
      binary $((size - 4))
    done
    printf '%s' "${esc}*c${id}d5F"
  done
  # A header with a copyright segment, given as one large download.
  printf '%s' "${esc}*c9D${esc})s2500W"
  printf '\x00\x48\x14\x02'
  binary 2496
  printf '%s' "${esc}(42X${esc})77X${esc}*p300x400Y"
  for ((code = 0; code < 30; ++code)); do
    sentence
    printf '%s' "${esc}*p300x$((400 + code * 60))Y$REPLY ${so}in font 77${si} and 42$crlf"
  done
  printf '%s' $'\f'"${esc}*c42d2F${esc}*c77d2F${esc}E"
}

# Raster graphics: plain, compressed (ESC*b2m<n>W) and plane (ESC*b<n>V)
# rows of binary data, between text lines.
raster_images() {
  lcg=303
  local image row size mode planes plane
  page_setup
  for ((image = 0; image < 6; ++image)); do
    printf '%s' "${esc}(s0p12h10v0s0b4099T${esc}*p300x$((300 + image * 900))YImage $image (${image}0% grey)$crlf"
    printf '%s' "${esc}*p300x$((400 + image * 900))Y${esc}*t$((150 * (image % 4 + 1)))R"
    planes=1
    if ((image == 4)); then
      planes=3
      printf '%s' "${esc}*v6W"
      printf '\x00\x03\x08\x08\x08\x08'
      printf '%s' "${esc}*r-3U"
    fi
    printf '%s' "${esc}*r2400s$((60 + image))t${esc}*r1A"
    for ((row = 0; row < 60; ++row)); do
      for ((plane = 1; plane <= planes; ++plane)); do
        random_below 260
        size=$((rnd + 1))
        random_below 5
        mode=$rnd
        if ((plane < planes)); then
          printf '%s' "${esc}*b${size}V"
        else
          case $mode in
            0) printf '%s' "${esc}*b${size}W" ;;
            1) printf '%s' "${esc}*b2m${size}W" ;;
            2) printf '%s' "${esc}*b0m${size}W" ;;
            3) printf '%s' "${esc}*b3M${esc}*b${size}W" ;;
            4) printf '%s' "${esc}*b1y${size}W" ;;
          esac
        fi
        binary "$size"
      done
    done
    if ((image % 2 == 0)); then printf '%s' "${esc}*rB"; else printf '%s' "${esc}*rC"; fi
  done
  printf '%s' $'\f'"${esc}E"
}

# PJL around a PostScript job whose program holds barcode-font-like bytes,
# '%' comments and introducers, then a PCL job selected by PJL.
pjl_postscript() {
  lcg=404
  local line
  printf '%s' "$uel@PJL JOB NAME=\"Ledger 2026\"$crlf@PJL SET RESOLUTION=600$crlf"
  printf '%s' "@PJL COMMENT ^/^ is only text here, 10% done$crlf"
  printf '%s' "@PJL SET COPIES=2$crlf@PJL ENTER LANGUAGE=POSTSCRIPT$crlf"
  printf '%s\n' "%!PS-Adobe-3.0" "%%BoundingBox: 0 0 595 842" "%%Pages: 2" "%%EndComments"
  printf '%s\n' "/Barcode39 findfont 24 scalefont setfont" "%%BINARY data: 12 0"
  for ((line = 0; line < 300; ++line)); do
    sentence
    printf '%s\n' "72 $((800 - (line % 60) * 12)) moveto ($REPLY) show"
    if ((line % 37 == 0)); then
      printf '%s' "(${esc}(s24672T*12345*${esc}(s0p12h10v0s0b4099T) show % ${esc}&p5Xabcde ^/^BARC 100;"
      printf '\n'
    fi
    if ((line % 60 == 59)); then printf '%s\n' "showpage" "%%Page: $((line / 60 + 2)) $((line / 60 + 2))"; fi
  done
  printf '%s\n' "currentfile 256 string readstring"
  filler 256 other_pieces
  printf '%s\n' "" "showpage" "%%EOF"
  printf '%s' "$uel@PJL EOJ NAME=\"Ledger 2026\"$crlf$uel"
  printf '%s' "@PJL JOB NAME=\"Cover\"$crlf@PJL ENTER LANGUAGE=PCL$crlf"
  printf '%s' "${esc}E${esc}(s0p12h10v0s0b4099T${esc}*p300x400YCover sheet after PostScript (100%)$crlf"
  printf '%s' $'\f'"${esc}E$uel@PJL EOJ$crlf$uel"
}

# PJL selecting other languages: PCL XL (binary until the universal exit),
# HP-GL/2 by name, PCL by name and PCL without any PJL.
pjl_languages() {
  lcg=505
  local n
  printf '%s' "$uel@PJL$crlf@PJL JOB$crlf@PJL ENTER LANGUAGE = PCLXL$crlf"
  printf '%s' ") HP-PCL XL;2;0;Comment ^/^ ${esc}(s24672T$crlf"
  filler 6000 other_pieces
  printf '%s' "$uel@PJL ENTER LANGUAGE=HPGL2$crlf"
  printf '%s' "IN;SP1;PU100,100;PD2000,100,2000,2000;LB50% ${esc}(s24672T label"$'\003;'
  printf '%s' "$uel@PJL SET ECONOMODE=OFF$crlf@PJL ENTER LANGUAGE=PCL$crlf"
  page_setup
  for ((n = 0; n < 40; ++n)); do
    sentence
    printf '%s' "${esc}*p300x$((300 + n * 60))Y$REPLY$crlf"
  done
  printf '%s' $'\f'"${esc}E$uel${esc}E${esc}*p300x300YPCL straight after the exit$crlf"$'\f'
  printf '%s' "${esc}E$uel@PJL EOJ$crlf$uel"
}

# HP-GL/2 sections inside PCL, left by ESC%0A and ESC%1A, with labels,
# polyline-encoded data (whose bytes include '^') and '%' in labels.
hpgl_sections() {
  lcg=606
  local section n pe
  page_setup
  printf '%s' "${esc}(s0p12h10v0s0b4099T"
  for ((section = 0; section < 8; ++section)); do
    sentence
    printf '%s' "${esc}*p300x$((300 + section * 700))Y$REPLY$crlf"
    printf '%s' "${esc}*c5760x4320Y${esc}*c0T${esc}%1BIN;SP1;PW0.35;SC0,100,0,100;"
    printf '%s' "PU10,10;PD90,10,90,90,10,90,10,10;"
    for ((n = 0; n < 60; ++n)); do
      random_below 1000
      printf '%s' "PA$rnd,"
      random_below 1000
      printf '%s' "$rnd;PD;"
    done
    printf '%s' "SD1,21,2,1,4,12,5,0,6,3,7,4148;SS;DT*;LB50% done; see note*;"
    printf '%s' "LBPrice: \$5 %% (50% off)"$'\003'"PU;"
    # Polyline encoded: base-64 digits from '?' to '~' and '=' separators.
    pe="PE<="
    for ((n = 0; n < 200; ++n)); do
      random_below 64
      printf -v code '%b' "${hex_of[rnd + 63]}"
      pe+=$code
    done
    printf '%s' "$pe;"
    if ((section % 2 == 0)); then printf '%s' "${esc}%0A"; else printf '%s' "${esc}%1A"; fi
    printf '%s' "After the plot ${section}: 75% of 4 ^ 2$crlf"
  done
  printf '%s' $'\f'"${esc}E"
}

# UTF-8 text (ESC&t83P): two-, three- and four-byte characters, '%', shifts.
utf8_text() {
  lcg=707
  local n
  local -a lines=(
    "Grüße aus Köln — 50% Rabatt auf Bücher"
    "Ελληνικά: καλημέρα κόσμε"
    "Русский текст: счёт № 4711"
    "日本語のテキスト、請求書番号 ４７１１"
    "中文：发票总额 ¥1,234.50"
    "Emoji: 📦 🚚 ✅ and math ∑ ≤ ≥ ∞"
    "Français : déjà vu, garçon, œuvre"
    "Tiếng Việt: Xin chào thế giới"
    "עברית ועربية mixed"
    "Symbols: © ® ™ € £ ¥ § ¶ • … ‰ ^ ~")
  page_setup
  printf '%s' "${esc}&t83P${esc}(18N${esc}(s1p12v0s0b16602T"
  for ((n = 0; n < 120; ++n)); do
    printf '%s' "${esc}*p300x$((300 + (n % 60) * 100))Y${lines[n % ${#lines[@]}]}"
    if ((n % 7 == 3)); then printf '%s' " ${so}ß${si} ü"; fi
    printf '%s' "$crlf"
    if ((n % 60 == 59)); then printf '\f'; fi
  done
  printf '%s' "${esc}&t0P${esc}(0NBack to bytes: \374\337$crlf${esc}E"
}

# Macros: a letterhead defined (ESC&f1Y ESC&f0X ... ESC&f1X), made permanent,
# executed, called and used as an overlay.
macros() {
  lcg=808
  local page n
  page_setup
  printf '%s' "${esc}&f1Y${esc}&f0X"
  printf '%s' "${esc}*p300x200Y${esc}(s1p24v0s3b4148TACME Office Supplies Ltd.$crlf"
  printf '%s' "${esc}*p300x260Y${esc}*c4200a6b0P${esc}(s0p12h10v0s0b4099T"
  printf '%s' "${esc}*p300x7000YRegistered office: 12 Harbour Road, 100% recycled paper$crlf"
  printf '%s' "${esc}*p3600x150Y${esc}*t300R${esc}*r1A"
  for ((n = 0; n < 20; ++n)); do
    printf '%s' "${esc}*b30W"
    binary 30
  done
  printf '%s' "${esc}*rB${esc}&f1X${esc}&f10X"
  printf '%s' "${esc}&f2Y${esc}&f0X${esc}*p300x6800Y${esc}(s0p10h12v0s0b4099TPage footer${esc}&f1X"
  for ((page = 1; page <= 5; ++page)); do
    case $((page % 3)) in
      0) printf '%s' "${esc}&f1Y${esc}&f2X" ;;
      1) printf '%s' "${esc}&f1Y${esc}&f3X" ;;
      2) printf '%s' "${esc}&f1Y${esc}&f4X" ;;
    esac
    for ((n = 0; n < 30; ++n)); do
      sentence
      printf '%s' "${esc}*p300x$((600 + n * 60))Y$REPLY$crlf"
    done
    printf '%s' "${esc}&f2Y${esc}&f3X"$'\f'
  done
  printf '%s' "${esc}&f5X${esc}&f1Y${esc}&f8X${esc}E"
}

# Host-language blocks with commands the plug-in only passes on: quoted ';',
# doubled quotes, both quote kinds, lower case, no separators, white space,
# a macro definition, a changed introducer and its reset, raster bytes.
host_language() {
  lcg=909
  local block n
  page_setup
  printf '%s' "${esc}(s0p12h10v0s0b4099T${esc}*p300x300YBefore the host commands$crlf"
  for ((block = 0; block < 12; ++block)); do
    printf '%s' "^/^MAP 1,2;TEXT 'a;b';XYZ 'it''s';FONT 1,10;BLK 1,1;UNIT D;MRP 10,20;EXIT;"
    printf '%s' "^/^$crlf  PAGE;$crlf  UNIT I;$crlf  MAP 0.5,1.25;$crlf  FONT 0,12;$crlf"
    for ((n = 0; n < 25; ++n)); do
      sentence
      local text=${REPLY//\'/\'\'}
      printf '%s' "  MRP 0, 0.2;$crlf  MZP;$crlf  TEXT '$text';$crlf"
    done
    printf '%s' "  CTXT \"centre; it's\";RTXT 'right';RTTX 'up';NOTE 'a note; boxed',5;$crlf"
    printf '%s' "  map5,5;text'lower';mrp -10,+20;unit c;blk 2.5,0.1;$crlf"
    printf '%s' "  ALTF 2,14;FSET 1;UOM 600;STR 300;SCPL;SYN;RPPL;EJCT;$crlf"
    printf '%s' "  API 1;BIN 2;CONT;CUST 'x';DAM 1;DELM ',';ENG 1;RPF 'f';SCF 1;SER 1;$crlf"
    printf '%s' "  SETF 1;SFNT 'DejaVu';STOP;SEM;XYZ 'a;b''c';QRST \"x;'y\";$crlf"
    printf '%s' "  MCRO HEAD;MAP 1,1;TEXT 'macro;text';ENDM;$crlf"
    printf '%s' "  GRRD 16,2;"
    filler 32 other_pieces
    printf '%s' "~EOR MAP 2,2;$crlf"
    printf '%s' "  SCRC #;EXIT;${esc}*p300x$((400 + block * 400))YIn PCL with ^/^ as text$crlf"
    printf '%s' "^#^TEXT 'changed introducer';RES;EXIT;"
    printf '%s' "PCL again, 50% more^/^ FOOT 'page end; bye';EXIT;$crlf"
    printf '%s' "^^/^MAP 3,3;EXIT;x^/y ^/ ^$crlf"
  done
  printf '%s' $'\f'"${esc}E"
}

# Other counted binary data: transparent print data, alphanumeric IDs,
# patterns, symbol-set and dither downloads, driver configuration.
counted_binary() {
  lcg=1111
  local n size
  page_setup
  printf '%s' "${esc}(s0p12h10v0s0b4099T"
  for ((n = 0; n < 60; ++n)); do
    random_below 700
    size=$((rnd + 1))
    case $((n % 9)) in
      0) printf '%s' "${esc}&p${size}X" ;;
      1) printf '%s' "${esc}&n${size}W" ;;
      2) printf '%s' "${esc}*c${n}G${esc}*c${size}W" ;;
      3) printf '%s' "${esc}(${n}X${esc}(f${size}W" ;;
      4) printf '%s' "${esc}*m${size}W" ;;
      5) printf '%s' "${esc}*o${size}W" ;;
      6) printf '%s' "${esc}*l${size}W" ;;
      7) printf '%s' "${esc}*i${size}W" ;;
      8) printf '%s' "${esc}*v${size}W" ;;
    esac
    binary "$size"
    sentence
    printf '%s' "${esc}*p300x$((300 + (n % 50) * 120))Y$REPLY$crlf"
  done
  printf '%s' $'\f'"${esc}E"
}

# '%' in text: prices, percentages, doubled signs and the beginnings of a
# binary-section marker that never completes.
percent_text() {
  lcg=1212
  local n
  local -a lines=("50% off" "100%" "% at the start" "at the end %" "%%" "%%%" "%%B" "%%BI"
                  "%%BIx" "%%%BIN is not it" "%d %s %x" "50 %% 25" "%${esc}*p+0x+0Y"
                  "%%${esc}(s0p12h10v0s0b4099T" "%%BI${esc}&d0D" "10%^/^MAP 1,1;EXIT;%")
  page_setup
  printf '%s' "${esc}(s0p12h10v0s0b4099T"
  for ((n = 0; n < 200; ++n)); do
    printf '%s' "${esc}*p300x$((300 + (n % 60) * 100))Y${lines[n % ${#lines[@]}]}"
    if ((n % 5 == 0)); then
      sentence
      printf ' %s' "$REPLY"
    fi
    printf '%s' "$crlf"
    if ((n % 60 == 59)); then printf '\f'; fi
  done
  printf '%s' "${esc}E"
}

# A whole job as an application prints it: PJL, a letterhead macro, text,
# rules, a raster logo, host commands, an HP-GL/2 frame, transparent data.
mixed_invoice() {
  lcg=1313
  local n
  printf '%s' "$uel@PJL JOB NAME=\"INV-20481\"$crlf@PJL SET DUPLEX=OFF$crlf"
  printf '%s' "@PJL ENTER LANGUAGE=PCL$crlf"
  page_setup
  printf '%s' "${esc}(10U${esc}(s0p12h10v0s0b4099T${esc})s1p14v3b4148T"
  printf '%s' "${esc}*p300x300Y${so}ACME Office Supplies Ltd.${si}$crlf"
  printf '%s' "${esc}*p300x520Y${esc}*c4200a6b0P"
  printf '%s' "${esc}*p300x640YINVOICE        No. INV-20481          Date 2026-12-01$crlf"
  printf '%s' "${esc}*p3000x150Y${esc}*t300R${esc}*r1A"
  for ((n = 0; n < 80; ++n)); do
    printf '%s' "${esc}*b2m48W"
    binary 48
  done
  printf '%s' "${esc}*rB"
  printf '%s' "^/^UNIT D;MAP 300,900;FONT 1,10;TEXT 'Customer: C-7731; account ''gold''';EXIT;"
  for ((n = 0; n < 40; ++n)); do
    sentence
    printf '%s' "${esc}*p300x+100Y$((n + 1))  ${REPLY:0:40}   $((n * 7 % 100)).$((n % 10))0"
    if ((n % 9 == 4)); then printf '%s' "   (discount 15%)"; fi
    printf '%s' "$crlf"
  done
  printf '%s' "${esc}*p300x+60Y${esc}*c4200a4b0P"
  printf '%s' "${esc}%1BIN;SP1;PW0.5;PU100,100;PD4000,100,4000,900,100,900,100,100;${esc}%0A"
  printf '%s' "${esc}&p24X"
  binary 24
  printf '%s' "${esc}*p300x+100Y                                  Total   178.30$crlf"
  printf '%s' "^/^MZP;MRP 0,40;TEXT \"Thank you; come again\";EXIT;"$'\r\n\f'
  printf '%s' "${esc}E$uel@PJL EOJ NAME=\"INV-20481\"$crlf$uel"
}

write_job() { # name function
  "$2" > "$out/$1.pcl"
  echo "make-corpus: wrote tests/corpus/$1.pcl ($(wc -c < "$out/$1.pcl") bytes)"
}

write_job text-pages text_pages
write_job soft-fonts soft_fonts
write_job raster-images raster_images
write_job pjl-postscript pjl_postscript
write_job pjl-languages pjl_languages
write_job hpgl-sections hpgl_sections
write_job utf8-text utf8_text
write_job macros macros
write_job host-language host_language
write_job counted-binary counted_binary
write_job percent-text percent_text
write_job mixed-invoice mixed_invoice
