import { FilePlus2, ImageUp, Plus } from 'lucide-react';
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { settings } from '../foundation/platform';

interface LibraryHeadingProps {
  menuOpen: boolean;
  onToggleMenu: () => void;
  onCloseMenu: () => void;
  onCreate: () => void;
  onImport: () => void;
}

/** The list mode's logo, heading and "+" menu. */
export function LibraryHeading({ menuOpen, onToggleMenu, onCloseMenu, onCreate, onImport }: LibraryHeadingProps) {
  const block = useRef<HTMLDivElement>(null);
  const menuButton = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);

  // A press anywhere outside this block closes the menu; the listener goes with the view.
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (block.current && event.target instanceof Node && !block.current.contains(event.target)) onCloseMenu();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [onCloseMenu]);

  // An opened menu takes focus on its first item, as menus do.
  useEffect(() => {
    if (menuOpen) menu.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  }, [menuOpen]);

  // The menu's keys: arrows, Home and End move between the items; Escape closes it and
  // goes back to its button; Tab closes it and moves on from the button.
  function onMenuKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    const items = Array.from(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? []);
    const at = items.findIndex((element) => element === document.activeElement);
    const moveTo = (index: number) => {
      event.preventDefault();
      items[(index + items.length) % items.length]?.focus();
    };
    if (event.key === 'ArrowDown') moveTo(at + 1);
    else if (event.key === 'ArrowUp') moveTo(at - 1);
    else if (event.key === 'Home') moveTo(0);
    else if (event.key === 'End') moveTo(items.length - 1);
    else if (event.key === 'Escape') {
      event.preventDefault();
      onCloseMenu();
      menuButton.current?.focus();
    } else if (event.key === 'Tab') {
      // From the button, so the Tab goes on from there once the items are gone.
      menuButton.current?.focus();
      onCloseMenu();
    }
  }

  // A chosen item leaves focus on the menu's button first, so the dialog it opens gives
  // focus back there when it closes (the item itself is gone by then).
  const fromButton = (action: () => void) => () => {
    menuButton.current?.focus();
    action();
  };

  const item = 'flex w-full items-center gap-3 px-4 py-2.5 text-left text-sm text-[#eaeaea] transition-colors hover:bg-white/10 focus:bg-white/10';
  return (
    <div ref={block} className="relative flex items-end justify-between gap-4">
      <div>
        <img src={settings.pictures.notaraLogo} alt="" className="mb-3 h-12 w-12" />
        <h1 className="font-display text-4xl font-bold text-white md:text-5xl">Notara</h1>
      </div>
      <button
        ref={menuButton}
        type="button"
        aria-label="New document"
        aria-haspopup="menu"
        aria-expanded={menuOpen}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' && !menuOpen) {
            event.preventDefault();
            onToggleMenu();
          }
        }}
        onClick={onToggleMenu}
        className="flex h-11 w-11 items-center justify-center rounded-full bg-white text-black transition-transform hover:scale-105"
      >
        <Plus className="h-5 w-5" aria-hidden="true" />
      </button>
      {menuOpen && (
        <div ref={menu} role="menu" aria-label="New document" onKeyDown={onMenuKeyDown} className="absolute top-full right-0 z-30 mt-2 w-56 overflow-hidden rounded-xl border border-white/10 bg-[#151515] py-1 shadow-2xl">
          <button type="button" role="menuitem" tabIndex={-1} className={item} onClick={fromButton(onCreate)}>
            <FilePlus2 className="h-4 w-4 text-[#888]" aria-hidden="true" />
            Create New Document
          </button>
          <button type="button" role="menuitem" tabIndex={-1} className={item} onClick={fromButton(onImport)}>
            <ImageUp className="h-4 w-4 text-[#888]" aria-hidden="true" />
            Upload Image
          </button>
        </div>
      )}
    </div>
  );
}
