// The password question shown between the toolbar and the stage while a
// document asks for one. Its first line and the submit button stay Russian.
import { useState } from "react";
import { useT } from "../../i18n";
import type { PasswordPrompt as Prompt } from "../../workspace/state";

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
      <span>{prompt.wrong ? "Пароль не подошёл. Попробуйте ещё раз" : "Документ защищён паролем"}</span>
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
          Открыть
        </button>
        <button type="button" onClick={onCancel}>
          {t("Отмена")}
        </button>
      </div>
    </form>
  );
}
