// The library's "+" menu by keyboard: it opens on its first item, arrows move, Escape and Tab
// close it, and a chosen item leaves focus on the menu's button for the dialog it opens.
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { LibraryHeading } from './LibraryHeading';

function Heading({ onCreate = () => {}, onImport = () => {} }: { onCreate?: () => void; onImport?: () => void }) {
  const [menuOpen, setMenuOpen] = useState(false);
  return (
    <div>
      <LibraryHeading
        menuOpen={menuOpen}
        onToggleMenu={() => setMenuOpen((open) => !open)}
        onCloseMenu={() => setMenuOpen(false)}
        onCreate={() => {
          setMenuOpen(false);
          onCreate();
        }}
        onImport={() => {
          setMenuOpen(false);
          onImport();
        }}
      />
      <button type="button">After</button>
    </div>
  );
}

const menuButton = () => screen.getByRole('button', { name: 'New document' });
const item = (name: string) => screen.getByRole('menuitem', { name });

async function openWithKeyboard(key: string) {
  const user = userEvent.setup();
  render(<Heading />);
  await user.tab();
  expect(menuButton()).toHaveFocus();
  await user.keyboard(key);
  return user;
}

describe('the "+" menu by keyboard', () => {
  test.each([['{Enter}'], [' '], ['{ArrowDown}']])('%s on the button opens the menu on its first item', async (key) => {
    await openWithKeyboard(key);
    expect(menuButton()).toHaveAttribute('aria-expanded', 'true');
    expect(item('Create New Document')).toHaveFocus();
  });

  test('arrows move and wrap, Home and End go to the ends', async () => {
    const user = await openWithKeyboard('{Enter}');
    await user.keyboard('{ArrowDown}');
    expect(item('Upload Image')).toHaveFocus();
    await user.keyboard('{ArrowDown}');
    expect(item('Create New Document')).toHaveFocus();
    await user.keyboard('{ArrowUp}');
    expect(item('Upload Image')).toHaveFocus();
    await user.keyboard('{Home}');
    expect(item('Create New Document')).toHaveFocus();
    await user.keyboard('{End}');
    expect(item('Upload Image')).toHaveFocus();
  });

  test('Escape closes it back on its button; Tab closes it and moves on past the button', async () => {
    const user = await openWithKeyboard('{Enter}');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    expect(menuButton()).toHaveFocus();
    await user.keyboard('{Enter}');
    await user.tab();
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'After' })).toHaveFocus();
  });

  test.each([
    ['Create New Document', 'create'],
    ['Upload Image', 'import'],
  ])('choosing "%s" runs it with focus on the menu button', async (name, expected) => {
    const user = userEvent.setup();
    const chosen: { what: string; focused: Element | null }[] = [];
    render(
      <Heading
        onCreate={() => chosen.push({ what: 'create', focused: document.activeElement })}
        onImport={() => chosen.push({ what: 'import', focused: document.activeElement })}
      />,
    );
    await user.click(menuButton());
    await user.keyboard(name === 'Upload Image' ? '{ArrowDown}{Enter}' : '{Enter}');
    expect(chosen).toEqual([{ what: expected, focused: menuButton() }]);
  });
});
