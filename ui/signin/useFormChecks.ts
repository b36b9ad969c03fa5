import { useCallback, useState } from 'react';

/** A field's check: the message to show under it, or '' when its text passes. */
export type FieldCheck<Name extends string> = [Name, string];

/**
 * The fields of a sign-in form: each one's text and the message under it, the busy flag
 * of the form's request and the screen-wide general message.
 */
export function useFormChecks<Name extends string>(names: readonly Name[]) {
  const [values, setValues] = useState(() => Object.fromEntries(names.map((name) => [name, ''])) as Record<Name, string>);
  const [messages, setMessages] = useState(() => Object.fromEntries(names.map((name) => [name, ''])) as Record<Name, string>);
  const [busy, setBusy] = useState(false);
  // Only ever replaced, never cleared.
  const [generalMessage, setGeneralMessage] = useState('');

  const setValue = useCallback((name: Name, value: string) => setValues((all) => ({ ...all, [name]: value })), []);
  const setMessage = useCallback((name: Name, message: string) => setMessages((all) => ({ ...all, [name]: message })), []);

  /**
   * Shows the checks' messages in order and stops at the first that fails, so the fields
   * after it keep what they showed; true when every check passed.
   */
  function passes(checks: FieldCheck<Name>[]): boolean {
    for (const [name, message] of checks) {
      setMessage(name, message);
      if (message !== '') return false;
    }
    return true;
  }

  /** The value, change handler and message a TextField needs for `name`. */
  function field(name: Name) {
    return { value: values[name], onChange: (value: string) => setValue(name, value), message: messages[name] };
  }

  return { values, setValue, setMessage, passes, field, busy, setBusy, generalMessage, setGeneralMessage };
}
