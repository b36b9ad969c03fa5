import { useId, type HTMLInputAutoCompleteAttribute, type ReactNode } from 'react';

/** The two looks of a field: the sign-in cards' and the settings panel's. */
export type TextFieldLook = 'card' | 'panel';

const LOOKS: Record<TextFieldLook, { label: string; input: string; gap: string }> = {
  card: {
    gap: 'mb-1.5 flex items-center justify-between',
    label: 'text-sm font-medium text-gray-300',
    input:
      'w-full rounded-lg border border-white/10 bg-[#1a1a1a] px-4 py-2.5 text-white placeholder-gray-500 outline-none transition-colors focus:border-white/40',
  },
  panel: {
    gap: 'mb-2 flex items-center justify-between',
    label: 'font-mono text-[10px] tracking-widest text-[#888] uppercase',
    input:
      'w-full rounded-lg border border-white/10 bg-[#0F0F0F] px-4 py-3 font-mono text-sm text-white placeholder:text-[#444] focus:border-white/30 focus:outline-none',
  },
};

interface TextFieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  type?: 'text' | 'email' | 'password';
  placeholder?: string;
  /** The input's id; a generated one when omitted. */
  id?: string;
  name?: string;
  autoComplete?: HTMLInputAutoCompleteAttribute;
  inputMode?: 'numeric';
  /** The red line under the field; nothing is shown while it is empty or absent. */
  message?: string;
  /** Shown at the right end of the label line. */
  labelAside?: ReactNode;
  /** The sign-in cards mark their fields as required. */
  required?: boolean;
  look?: TextFieldLook;
}

/** A labelled one-line input. It is not inside a form, so Enter does nothing. */
export function TextField({
  label,
  value,
  onChange,
  type = 'text',
  placeholder,
  id,
  name,
  autoComplete,
  inputMode,
  message = '',
  labelAside,
  required,
  look = 'card',
}: TextFieldProps) {
  const generatedId = useId();
  const inputId = id ?? generatedId;
  const styles = LOOKS[look];
  return (
    <div>
      <div className={styles.gap}>
        <label htmlFor={inputId} className={styles.label}>
          {label}
        </label>
        {labelAside}
      </div>
      <input
        id={inputId}
        name={name}
        type={type}
        required={required}
        placeholder={placeholder}
        value={value}
        autoComplete={autoComplete}
        inputMode={inputMode}
        onChange={(event) => onChange(event.target.value)}
        className={styles.input}
      />
      {message !== '' && <p className="mt-1.5 text-sm text-red-500">{message}</p>}
    </div>
  );
}
