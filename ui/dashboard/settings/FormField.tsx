import { useId } from 'react';

interface FormFieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  type?: 'text' | 'email' | 'password';
  placeholder?: string;
  inputMode?: 'numeric';
}

export function FormField({ label, value, onChange, type = 'text', placeholder, inputMode }: FormFieldProps) {
  const id = useId();
  return (
    <div className="flex flex-col gap-2">
      <label htmlFor={id} className="font-mono text-[10px] tracking-widest text-[#888] uppercase">
        {label}
      </label>
      <input
        id={id}
        type={type}
        value={value}
        placeholder={placeholder}
        inputMode={inputMode}
        onChange={(event) => onChange(event.target.value)}
        className="w-full rounded-lg border border-white/10 bg-[#0F0F0F] px-4 py-3 font-mono text-sm text-white placeholder:text-[#444] focus:border-white/30 focus:outline-none"
      />
    </div>
  );
}
