// The chat's polite status region: screen readers say "Answer complete", or why an answer
// failed, once when it happens. Each announcement is a new node, so the same words twice
// in a row are said twice.
import type { Announcement } from './chatReducer';

export function ChatStatus({ announcement }: { announcement: Announcement | null }) {
  return (
    <div role="status" aria-live="polite" className="sr-only" data-testid="chat-status">
      {announcement && <span key={announcement.count}>{announcement.text}</span>}
    </div>
  );
}
