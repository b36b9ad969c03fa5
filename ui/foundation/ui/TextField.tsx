import type { HTMLInputAutoCompleteAttribute, ReactNode } from 'react';

interface TextFieldProps {
  id: string;
  name: string;
  label: string;
  type: 'text' | 'email' | 'password';
  placeholder: string;
  value: string;
  onChange: (value: string) => void;
  /** The red line under the field; nothing is shown while it is empty. */
  message: string;
  autoComplete?: HTMLInputAutoCompleteAttribute;
  /** Shown at the right end of the label line. */
  labelAside?: ReactNode;
}

/** A labelled input of the sign-in screens. It is not inside a form, so Enter does nothing. */
export function TextField({ id, name, label, type, placeholder, value, onChange, message, autoComplete, labelAside }: TextFieldProps) {
  return (
    <div>
      <div className="mb-1.5 flex items-center justify-between">
        <label htmlFor={id} className="text-sm font-medium text-gray-300">
          {label}
        </label>
        {labelAside}
      </div>
      <input
        id={id}
        name={name}
        type={type}
        required
        placeholder={placeholder}
        value={value}
        autoComplete={autoComplete}
        onChange={(event) => onChange(event.target.value)}
        className="w-full rounded-lg border border-white/10 bg-[#1a1a1a] px-4 py-2.5 text-white placeholder-gray-500 outline-none transition-colors focus:border-white/40"
      />
      {message !== '' && <p className="mt-1.5 text-sm text-red-500">{message}</p>}
    </div>
  );
}
