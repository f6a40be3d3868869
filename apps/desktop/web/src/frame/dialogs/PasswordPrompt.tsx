// The password question shown between the toolbar and the stage while a
// document asks for one; it names the file that asks.
import { useState } from "react";
import { fill, useT } from "../../i18n";
import { fileName, type PasswordPrompt as Prompt } from "../../workspace/state";

export type PasswordPromptProps = {
  prompt: Prompt;
  busy: boolean;
  onSubmit: (password: string) => void;
  onCancel: () => void;
};

export function PasswordPrompt({ prompt, busy, onSubmit, onCancel }: PasswordPromptProps) {
  const t = useT();
  const [password, setPassword] = useState("");
  return (
    <form
      className="password"
      onSubmit={(event) => {
        event.preventDefault();
        if (password !== "") onSubmit(password);
      }}
    >
      <span>
        {fill(
          prompt.wrong ? t("Пароль к «{name}» не подошёл. Попробуйте ещё раз") : t("Документ «{name}» защищён паролем"),
          { name: fileName(prompt.input) },
        )}
      </span>
      <div className="password-row">
        <input
          type="password"
          autoFocus
          autoComplete="off"
          placeholder={t("Пароль документа")}
          value={password}
          onChange={(event) => setPassword(event.target.value)}
        />
        <button type="submit" className="btn" disabled={busy}>
          {t("Открыть")}
        </button>
        <button type="button" onClick={onCancel}>
          {t("Отмена")}
        </button>
      </div>
    </form>
  );
}
