// A displayable address for a picture held in memory, released as soon as the picture
// is replaced or dropped, or the view goes away.
import { useEffect, useState } from 'react';

export function useObjectUrl(blob: Blob | null): string | null {
  const [made, setMade] = useState<{ blob: Blob; url: string } | null>(null);
  useEffect(() => {
    if (!blob) return;
    const url = URL.createObjectURL(blob);
    setMade({ blob, url });
    return () => URL.revokeObjectURL(url);
  }, [blob]);
  // Never hand out the address of a picture that was already replaced.
  return made && made.blob === blob ? made.url : null;
}
