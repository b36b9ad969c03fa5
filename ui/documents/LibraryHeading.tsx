import { FilePlus2, ImageUp, Plus } from 'lucide-react';
import { useEffect, useRef } from 'react';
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

  // A press anywhere outside this block closes the menu; the listener goes with the view.
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (block.current && event.target instanceof Node && !block.current.contains(event.target)) onCloseMenu();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [onCloseMenu]);

  const item = 'flex w-full items-center gap-3 px-4 py-2.5 text-left text-sm text-[#eaeaea] transition-colors hover:bg-white/10';
  return (
    <div ref={block} className="relative flex items-end justify-between gap-4">
      <div>
        <img src={settings.pictures.notaraLogo} alt="" className="mb-3 h-12 w-12" />
        <h1 className="font-display text-4xl font-bold text-white md:text-5xl">Notara</h1>
      </div>
      <button
        type="button"
        aria-label="New document"
        aria-expanded={menuOpen}
        onClick={onToggleMenu}
        className="flex h-11 w-11 items-center justify-center rounded-full bg-white text-black transition-transform hover:scale-105"
      >
        <Plus className="h-5 w-5" aria-hidden="true" />
      </button>
      {menuOpen && (
        <div role="menu" className="absolute top-full right-0 z-30 mt-2 w-56 overflow-hidden rounded-xl border border-white/10 bg-[#151515] py-1 shadow-2xl">
          <button type="button" role="menuitem" className={item} onClick={onCreate}>
            <FilePlus2 className="h-4 w-4 text-[#888]" aria-hidden="true" />
            Create New Document
          </button>
          <button type="button" role="menuitem" className={item} onClick={onImport}>
            <ImageUp className="h-4 w-4 text-[#888]" aria-hidden="true" />
            Upload Image
          </button>
        </div>
      )}
    </div>
  );
}
