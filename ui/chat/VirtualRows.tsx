// A long list drawn only where it is on screen: rows near the visible part of the scroll
// area are in the page, the others are left out and stand in as empty space of their
// measured (or, before that, estimated) height. Short lists are drawn whole, exactly as
// before, so the look of everyday lists never depends on measuring.
import { useEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';

/** Lists up to this length are drawn whole. */
export const VIRTUAL_FROM = 200;

interface VirtualRowsProps<Item> {
  items: Item[];
  keyOf: (item: Item) => string;
  renderRow: (item: Item) => ReactNode;
  /** The element that scrolls; it may hold other content above the rows. */
  scrollRef: RefObject<HTMLElement | null>;
  /** A likely row height in pixels, until the row has been drawn. */
  estimate: number;
  /** Space between rows in pixels. */
  gap?: number;
}

export function VirtualRows<Item>({ items, keyOf, renderRow, scrollRef, estimate, gap = 0 }: VirtualRowsProps<Item>) {
  const listRef = useRef<HTMLDivElement | null>(null);
  // The scroll area is an ancestor, whose ref is set only after this component's layout
  // effects: it is read once the whole page is in place.
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [margin, setMargin] = useState(0);
  useEffect(() => {
    const list = listRef.current;
    const area = scrollRef.current;
    if (!list || !area) return;
    setScroller(area);
    // Where the rows begin inside the scroll area.
    setMargin(list.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop);
  }, [scrollRef]);

  const rows = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller,
    estimateSize: () => estimate,
    getItemKey: (index) => keyOf(items[index]),
    overscan: 8,
    scrollMargin: margin,
    gap,
  });

  return (
    <div ref={listRef} className="relative w-full" style={{ height: rows.getTotalSize() }}>
      {rows.getVirtualItems().map((row) => (
        <div
          key={row.key}
          ref={rows.measureElement}
          data-index={row.index}
          className="absolute left-0 top-0 w-full"
          style={{ transform: `translateY(${row.start - margin}px)` }}
        >
          {renderRow(items[row.index])}
        </div>
      ))}
    </div>
  );
}
