// The colour fans of the picker: one tab per fan, and for the open fan a
// search field and at most 400 chips.
import { useMemo } from "react";
import type { Rgb } from "../../engine/editPlan";
import { useT } from "../../i18n";
import { entryColor, fanById, searchFan, ВЕЕРА } from "./fans";

type Props = {
  openFan: string | null;
  onOpenFan: (id: string | null) => void;
  search: string;
  onSearch: (text: string) => void;
  onPick: (color: Rgb) => void;
};

export function FanBrowser({ openFan, onOpenFan, search, onSearch, onPick }: Props) {
  const t = useT();
  const fan = fanById(openFan);
  const found = useMemo(() => (fan ? searchFan(fan.list(), search) : null), [fan, search]);
  return (
    <div className="color-fans">
      <div className="color-fan-tabs">
        {ВЕЕРА.map((f) => (
          <button
            type="button"
            key={f.id}
            className={f.id === openFan ? "on" : undefined}
            aria-pressed={f.id === openFan}
            onClick={() => {
              onSearch("");
              onOpenFan(f.id === openFan ? null : f.id);
            }}
          >
            {f.name}
          </button>
        ))}
      </div>
      {fan && found && (
        <>
          <input
            type="search"
            className="color-fan-search"
            value={search}
            placeholder={t("Поиск: код цвета…")}
            aria-label={t("Поиск: код цвета…")}
            onChange={(e) => onSearch(e.target.value)}
          />
          <div className="color-fan-chips">
            {found.shown.map((entry) => (
              <button
                type="button"
                key={entry[0]}
                className="color-chip"
                style={{ background: entry[1] }}
                title={`${entry[0]} · ${entry[1]}`}
                aria-label={entry[0]}
                onClick={() => onPick(entryColor(entry))}
              />
            ))}
          </div>
          {found.total === 0 && <div className="color-fan-none">{t("Ничего не найдено")}</div>}
          <div className="color-fan-note">
            {found.total > found.shown.length && (
              <>
                {t("Показаны первые")} {found.shown.length} {t("из")} {found.total}.{" "}
              </>
            )}
            {t("Значения приближены к sRGB — печатный цвет задаёт веер")}
          </div>
        </>
      )}
    </div>
  );
}
