// The page's one icon component: a line drawing from the built-in set, in
// the current text colour, hidden from assistive technology.
import { ICONS, type IconName } from "./icons";

export function Icon({ name, size = 18 }: { name: IconName; size?: number }) {
  const paths: readonly string[] = ICONS[name] ?? [];
  return (
    <svg
      className="icon-svg"
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.6}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {paths.map((d) => (
        <path key={d} d={d} />
      ))}
    </svg>
  );
}
