// The dialog focus rules where dialogs meet: one opened on top of another, a panel that stays
// mounted while hidden, and a dialog without a control. (The single dialog's rules are in
// DialogShell.test.tsx.)
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useRef, useState } from 'react';
import { useDialogFocus } from './useDialogFocus';

function Dialog({ label, onEscape, open = true, children }: { label: string; onEscape?: () => void; open?: boolean; children?: React.ReactNode }) {
  const ref = useRef<HTMLDivElement>(null);
  useDialogFocus(ref, onEscape, open);
  return (
    <div ref={ref} role="dialog" aria-label={label} hidden={!open}>
      {children}
    </div>
  );
}

/** A settings-like panel that can open a confirmation on top of itself. */
function PanelWithConfirmation() {
  const [panelOpen, setPanelOpen] = useState(false);
  const [confirmOpen, setConfirmOpen] = useState(false);
  return (
    <div>
      <button type="button" onClick={() => setPanelOpen(true)}>
        Settings
      </button>
      <Dialog label="Panel" open={panelOpen} onEscape={() => setPanelOpen(false)}>
        <button type="button">Username</button>
        <button type="button" onClick={() => setConfirmOpen(true)}>
          Log out
        </button>
        {confirmOpen && (
          <Dialog label="Confirm" onEscape={() => setConfirmOpen(false)}>
            <button type="button">Yes</button>
            <button type="button">No</button>
          </Dialog>
        )}
      </Dialog>
    </div>
  );
}

describe('dialogs meeting', () => {
  test('Escape closes only the dialog on top and focus returns to its opener in the panel; a second Escape closes the panel', async () => {
    const user = userEvent.setup();
    render(<PanelWithConfirmation />);
    const settingsButton = screen.getByRole('button', { name: 'Settings' });
    await user.click(settingsButton);
    expect(screen.getByRole('button', { name: 'Username' })).toHaveFocus();
    await user.click(screen.getByRole('button', { name: 'Log out' }));
    expect(screen.getByRole('button', { name: 'Yes' })).toHaveFocus();
    // Tab cycles within the confirmation, never back into the panel below it.
    await user.tab();
    expect(screen.getByRole('button', { name: 'No' })).toHaveFocus();
    await user.tab();
    expect(screen.getByRole('button', { name: 'Yes' })).toHaveFocus();

    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Confirm' })).not.toBeInTheDocument();
    expect(screen.getByRole('dialog', { name: 'Panel' })).toBeVisible();
    expect(screen.getByRole('button', { name: 'Log out' })).toHaveFocus();

    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(settingsButton).toHaveFocus();
  });

  test('a panel kept mounted while hidden takes focus only when it opens, and again each time', async () => {
    const user = userEvent.setup();
    render(<PanelWithConfirmation />);
    expect(document.body).toHaveFocus();
    const settingsButton = screen.getByRole('button', { name: 'Settings' });
    await user.click(settingsButton);
    expect(screen.getByRole('button', { name: 'Username' })).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(settingsButton).toHaveFocus();
    await user.click(settingsButton);
    expect(screen.getByRole('button', { name: 'Username' })).toHaveFocus();
  });

  test('a dialog without a control focuses itself and keeps Tab there', async () => {
    const user = userEvent.setup();
    render(
      <div>
        <button type="button">Behind</button>
        <Dialog label="Working" />
      </div>,
    );
    const dialog = screen.getByRole('dialog', { name: 'Working' });
    expect(dialog).toHaveFocus();
    await user.tab();
    expect(dialog).toHaveFocus();
  });
});
