// The timestamp sent with a reviewer message: local time as "MM/DD/YYYY, HH:MM:SS".

const twoDigits = (value: number) => String(value).padStart(2, '0');

export function messageTimestamp(at: Date): string {
  const date = `${twoDigits(at.getMonth() + 1)}/${twoDigits(at.getDate())}/${String(at.getFullYear()).padStart(4, '0')}`;
  const time = `${twoDigits(at.getHours())}:${twoDigits(at.getMinutes())}:${twoDigits(at.getSeconds())}`;
  return `${date}, ${time}`;
}
