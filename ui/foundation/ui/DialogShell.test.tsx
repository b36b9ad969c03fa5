import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { DialogShell } from './DialogShell';
import { YesNoRow } from './YesNoRow';

/** A page with an opener button and a Yes/No confirmation it opens. */
function ConfirmPage({ escapable, onYes }: { escapable: boolean; onYes: () => void }) {
  const [open, setOpen] = useState(false);
  const close = () => setOpen(false);
  return (
    <div>
      <button type="button">Before</button>
      <button type="button" onClick={() => setOpen(true)}>
        Log out
      </button>
      {open && (
        <DialogShell label="Logout" onCancel={escapable ? close : undefined}>
          <YesNoRow
            onYes={() => {
              onYes();
              close();
            }}
            onNo={close}
          />
        </DialogShell>
      )}
    </div>
  );
}

async function openConfirmation(escapable = true) {
  const user = userEvent.setup();
  const onYes = vi.fn();
  render(<ConfirmPage escapable={escapable} onYes={onYes} />);
  const opener = screen.getByRole('button', { name: 'Log out' });
  await user.click(opener);
  return { user, opener, onYes, dialog: screen.getByRole('dialog', { name: 'Logout' }) };
}

describe('dialog focus rules', () => {
  test('focus moves to the safe choice on opening, and Tab and Shift+Tab stay inside', async () => {
    const { user } = await openConfirmation();
    const yes = screen.getByRole('button', { name: 'Yes' });
    const no = screen.getByRole('button', { name: 'No' });
    expect(no).toHaveFocus();
    // "No" is the last control: Tab wraps to the first, never to the page behind.
    await user.tab();
    expect(yes).toHaveFocus();
    await user.tab();
    expect(no).toHaveFocus();
    await user.tab({ shift: true });
    expect(yes).toHaveFocus();
    await user.tab({ shift: true });
    expect(no).toHaveFocus();
  });

  test.each([
    ['Escape', (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}'), false],
    ['No', (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole('button', { name: 'No' })), false],
    ['Yes', (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole('button', { name: 'Yes' })), true],
  ])('closing with %s gives focus back to the opener', async (_how, closeWith, confirmed) => {
    const { user, opener, onYes } = await openConfirmation();
    await closeWith(user);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(opener).toHaveFocus();
    expect(onYes).toHaveBeenCalledTimes(confirmed ? 1 : 0);
  });

  test('Escape leaves a dialog without a cancel choice open', async () => {
    const { user, dialog } = await openConfirmation(false);
    await user.keyboard('{Escape}');
    expect(dialog).toBeInTheDocument();
  });
});
