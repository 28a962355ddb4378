#!/usr/bin/env python3
"""Writes an invented region of 240 municipalities in two scenarios as a
batch table (CSV, ';', decimal comma, UTF-8 with BOM).

The figures look like a Czech region's but are made up from a fixed seed, so
the same file comes out every time. Three rows are wrong on purpose, for the
window to show and a planner to fix:
- row 15 (municipality 7, "varianta A"): C and P do not sum to the inhabitants;
- row 28 (municipality 14, "výchozí"): a garden area that is no number;
- row 42 (municipality 21, "výchozí"): the code of municipality 20 again.
"""
import random
import sys

COUNT = 240
PREFIXES = ["Horní", "Dolní", "Nová", "Stará", "Malá", "Velká", "Vysoká", "Zelená"]
BASES = ["Lhota", "Ves", "Bystřice", "Hora", "Lhotka", "Studánka", "Rovná", "Lípa",
         "Březová", "Dubová", "Olešná", "Smrková", "Písečná", "Kamenná", "Lukavá"]
HEADER = ["kod_obce", "obec", "scenar", "obyvatel", "obyvatel_c", "obyvatel_p",
          "zahrady_ha", "zahrady_t_ha", "parky_ha", "parky_t_ha", "verejna_zelen_t",
          "kontejner_m3", "kontejner_svozu", "kontejner_t", "nadoba_l", "nadoba_svozu",
          "nadoba_t", "druh_bioodpadu", "nadoby_ks", "cena_nadoby_kc", "kontejnery_ks",
          "cena_kontejneru_kc", "km", "cena_km_kc"]
KINDS = ["BRO ze zahrad", "BRO z obce", "Kuchyňský odpad"]


def comma(value, digits):
    return f"{value:.{digits}f}".replace(".", ",")


def main(path):
    rnd = random.Random(20261224)
    names = []
    for p in PREFIXES:
        for b in BASES:
            names.append(f"{p} {b}")
    rnd.shuffle(names)
    rows = []
    for i in range(COUNT):
        code = str(530001 + i * 7)
        name = names[i % len(names)] + ("" if i < len(names) else " II")
        people = rnd.choice([rnd.randint(80, 900), rnd.randint(900, 4000), rnd.randint(4000, 25000)])
        c = int(people * rnd.uniform(0.35, 0.85))
        for scenario in ("", "varianta A"):
            pc = c if scenario == "" else int(people * rnd.uniform(0.2, 0.5))
            row = {
                "kod_obce": code, "obec": name, "scenar": scenario,
                "obyvatel": str(people), "obyvatel_c": str(pc), "obyvatel_p": str(people - pc),
                "zahrady_ha": comma(people * rnd.uniform(0.004, 0.02), 2),
                # Yields within the ranges the BRO window recommends, so
                # that only the planted faults are the table's problems.
                "zahrady_t_ha": comma(rnd.uniform(8, 15), 1),
                "parky_ha": comma(people * rnd.uniform(0.0005, 0.003), 2),
                "parky_t_ha": comma(rnd.uniform(12, 15), 1),
                "verejna_zelen_t": comma(rnd.uniform(0, 40), 1),
                "kontejner_m3": rnd.choice(["14", "18"]),
                "kontejner_svozu": "12" if scenario == "" else "24",
                "kontejner_t": "BRO",
                "nadoba_l": rnd.choice(["120", "240"]),
                "nadoba_svozu": "26" if scenario == "" else "52",
                "nadoba_t": "BRKO",
                "druh_bioodpadu": rnd.choice(KINDS),
                "nadoby_ks": "vypocet", "cena_nadoby_kc": str(rnd.choice([450, 500, 620])),
                "kontejnery_ks": "vypocet", "cena_kontejneru_kc": str(rnd.choice([18000, 20000, 25000])),
                "km": str(rnd.randint(40, 900)), "cena_km_kc": str(rnd.choice([25, 32, 38])),
            }
            rows.append(row)
    # The planted faults; a table row number is the list index + 2.
    rows[13]["obyvatel_p"] = str(int(rows[13]["obyvatel_p"]) + 10)
    rows[26]["zahrady_ha"] = "1,2,3"
    rows[40]["kod_obce"] = rows[38]["kod_obce"]
    with open(path, "w", encoding="utf-8-sig", newline="") as f:
        f.write(";".join(HEADER) + "\r\n")
        for r in rows:
            f.write(";".join(r[h] for h in HEADER) + "\r\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "kraj.csv")
