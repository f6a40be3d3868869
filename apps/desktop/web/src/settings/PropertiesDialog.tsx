// The document properties dialog: file, pages and metadata, then notes on
// the text layer, signatures and form fields. It shows only what it is given.
import { useId } from "react";
import { useT } from "../i18n";
import { DialogHead } from "../kit";
import { propertyNotes, propertyRows, type PropertiesFacts } from "./properties";

export interface PropertiesDialogProps extends PropertiesFacts {
  onClose: () => void;
}

export function PropertiesDialog(props: PropertiesDialogProps) {
  const t = useT();
  const headingId = useId();
  return (
    <div className="settings properties" role="dialog" aria-modal="true" aria-labelledby={headingId}>
      <DialogHead id={headingId} title={t("Свойства документа")} onClose={props.onClose} />
      <dl className="properties-list">
        {propertyRows(props, t).map((row) => (
          <div key={row.name} className="properties-row">
            <dt>{row.name}</dt>
            <dd>{row.value}</dd>
          </div>
        ))}
      </dl>
      {propertyNotes(props, t).map((note) => (
        <p key={note} className="settings-note">
          {note}
        </p>
      ))}
    </div>
  );
}
