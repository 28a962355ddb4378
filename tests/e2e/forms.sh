# shellcheck shell=bash disable=SC2034
# The nine windows as the end-to-end runs and the screenshots see them: each
# window's caption and designed frame, the launcher on the main window that
# opens it, and the designed place of every control they touch, in the
# window's client area (a control inside a group box is placed by the group
# box's corner plus its own). The one table of positions that every run
# clicks by; sourced by xlib.sh.

# Caption, and designed frame "left top width height". Three captions are
# shared by two windows each; the frame tells them apart.
declare -A XL_CAPTION=(
  [Form3]="Modelování faktorů pro Kelvora"
  [Form2]="Modelování faktorů pro Kelvora"
  [Form1]="Logistika pro Kelvora"
  [Form4]="Výpočet množství BRO"
  [Form5]="Návrh systému sběru biomasy"
  [Form6]="Výpočet počtu nádob"
  [Form7]="Výpočet ekonomické rozvahy"
  [Form8]="Výpočet množství BRO"
  [Form9]="Výpočet počtu nádob"
)
declare -A XL_FRAME=(
  [Form3]="252 174 761 428"
  [Form2]="295 243 705 266"
  [Form1]="402 295 467 238"
  [Form4]="318 234 624 312"
  [Form5]="396 226 554 375"
  [Form6]="395 222 486 400"
  [Form7]="397 220 482 374"
  [Form8]="340 144 607 341"
  [Form9]="396 225 486 410"
)
# The caption of every message box and error box.
XL_BOX_CAPTION="Kelvora"

# "Form.Control" -> "left top width height".
declare -A XL_CONTROL=(
  # The main window; the launchers lie in GroupBox1 at 16, 144.
  [Form3.obec]="584 88 121 21"
  [Form3.Button1]="32 184 161 25"       # "Výpočet množství BRKO"
  [Form3.Button2]="32 224 161 25"       # "Výpočet množství BRO"
  [Form3.Button3]="208 224 161 25"      # "Návrh systému sběru biomasy"
  [Form3.Button4]="32 264 161 25"       # "Výpočet počtu nádob"
  [Form3.Button5]="208 184 161 25"      # "Ekonomická rozvaha"
  [Form3.Button6]="32 352 75 25"        # "Konec"
  [Form3.Memo1]="408 160 321 161"       # the results log
  [Form3.Button7]="408 328 129 25"      # "Smazat výsledky"
  [Form3.Button9]="544 328 129 25"      # "Smazat poslední výsledek"
  [Form3.Button8]="408 360 129 25"      # "Uložit výsledky jako TXT"
  # BRKO
  [Form1.pocetobyvatel]="24 136 105 21"
  [Form1.c]="144 136 97 21"
  [Form1.p]="248 136 97 21"
  [Form1.calculate]="360 136 89 25"     # "Počítat"
  [Form1.CheckBox1]="24 176 129 17"     # "Zobrazit mezivýpočty"
  [Form1.Button1]="360 168 89 25"       # "Zpět"
  # BRKO, intermediate results
  [Form2.vysledek]="120 80 121 21"
  [Form2.vysledekkg]="480 80 121 21"
  [Form2.biotun]="120 120 121 21"
  [Form2.biovyteznost]="480 160 121 21"
  [Form2.objem]="120 160 121 21"
  [Form2.Button2]="24 200 137 25"       # "Pokračovat k výpočtu"
  # BRO 1/2
  [Form4.zahrady]="120 104 121 21"
  [Form4.parky]="120 128 121 21"
  [Form4.hriste]="120 152 121 21"
  [Form4.louky]="120 176 121 21"
  [Form4.pastviny]="120 200 121 21"
  [Form4.ostploch]="120 224 121 21"
  [Form4.drevo]="416 104 121 21"
  [Form4.zelen]="416 136 121 21"
  [Form4.osthm]="416 168 121 21"
  [Form4.Button2]="336 224 75 25"       # "Zpět"
  [Form4.Button1]="424 224 75 25"       # "Další"
  # BRO 2/2
  [Form8.zahrady2]="408 104 121 21"
  [Form8.parky2]="408 128 121 21"
  [Form8.hriste2]="408 152 121 21"
  [Form8.louky2]="408 176 121 21"
  [Form8.pastviny2]="408 200 121 21"
  [Form8.ostpl2]="408 224 121 21"
  [Form8.Button1]="24 264 75 25"        # "Zpět"
  [Form8.Button2]="112 264 75 25"       # "Počítat"
  # advisor
  [Form5.ComboBox1]="32 96 145 21"
  [Form5.Button2]="32 296 75 25"        # "Zpět"
  # containers 1/2
  [Form6.CheckBox1]="24 112 97 17"      # "Kontejner (VOK)"
  [Form6.ComboBox1]="256 112 145 21"
  [Form6.Edit1]="256 152 121 21"
  [Form6.CheckBox2]="24 232 97 17"      # "Sběrná nádoba"
  [Form6.ComboBox2]="256 232 145 21"
  [Form6.Edit2]="256 272 121 21"
  [Form6.Button2]="24 328 75 25"        # "Zpět"
  [Form6.Button1]="104 328 75 25"       # "Pokračovat"
  # containers 2/2
  [Form9.ComboBox1]="120 120 145 21"
  [Form9.Edit1]="304 120 121 21"
  [Form9.ComboBox2]="120 152 145 21"
  [Form9.Edit2]="304 152 121 21"
  [Form9.Edit3]="136 232 121 21"
  [Form9.Edit4]="136 264 121 21"
  [Form9.Button2]="32 328 75 25"        # "Zpět"
  [Form9.Button1]="120 328 75 25"       # "Počítat"
  # economic balance
  [Form7.ComboBox1]="216 80 177 21"
  [Form7.Edit1]="216 128 121 21"
  [Form7.Edit2]="216 168 121 21"
  [Form7.Edit3]="216 176 121 21"
  [Form7.Edit4]="216 200 121 21"
  [Form7.Edit5]="216 224 121 21"
  [Form7.Edit6]="216 264 121 21"
  [Form7.Button2]="16 304 75 25"        # "Zpět"
  [Form7.Button1]="384 304 75 25"       # "Počítat"
)

# The launcher on the main window that opens each first module window.
declare -A XL_LAUNCHER=(
  [Form1]=Button1
  [Form4]=Button2
  [Form5]=Button3
  [Form6]=Button4
  [Form7]=Button5
)
