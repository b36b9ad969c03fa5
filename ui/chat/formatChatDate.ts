// The date label of a thread: MM/DD/YYYY in local time.
const dateLabel = new Intl.DateTimeFormat('en-US', { month: '2-digit', day: '2-digit', year: 'numeric' });

/** The local date of an ISO 8601 date-time as MM/DD/YYYY; a value that is not a date is returned as it is. */
export function formatChatDate(value: string): string {
  const date = new Date(value);
  if (value.trim() === '' || Number.isNaN(date.getTime())) return value;
  return dateLabel.format(date);
}
