// The keys dialog (opened with F1): every shortcut of the workspace by group.
import { useId } from "react";
import { useT } from "../i18n";
import { DialogHead } from "../kit";

export interface ShortcutGroup {
  title: string;
  rows: ReadonlyArray<{ keys: string; description: string }>;
}

export function ShortcutsDialog({ groups, onClose }: { groups: readonly ShortcutGroup[]; onClose: () => void }) {
  const t = useT();
  const headingId = useId();
  return (
    <div className="settings shortcuts" role="dialog" aria-modal="true" aria-labelledby={headingId}>
      <DialogHead id={headingId} title={t("Клавиши")} onClose={onClose} />
      {groups.map((group) => (
        <section key={group.title} className="shortcuts-group">
          <h3>{group.title}</h3>
          <dl>
            {group.rows.map((row) => (
              <div key={row.keys + row.description} className="shortcuts-row">
                <dt>
                  <kbd>{row.keys}</kbd>
                </dt>
                <dd>{row.description}</dd>
              </div>
            ))}
          </dl>
        </section>
      ))}
      <p className="settings-note">
        {t(
          "Буквенные сочетания работают на любой раскладке: клавиша считается по своему месту, а не по нарисованной на ней букве.",
        )}
      </p>
    </div>
  );
}
