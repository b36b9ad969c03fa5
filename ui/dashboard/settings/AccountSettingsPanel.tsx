import { useRef, useState } from 'react';
import { settings } from '../../foundation/platform/settings';
import { useDialogFocus } from '../../foundation/ui';
import { NOISE_TEXTURE } from '../NoiseOverlay';
import { DeleteAccountDialog } from './DeleteAccountDialog';
import { EmailScreen } from './EmailScreen';
import { LegalChooserDialog, openExternalPage, type LegalDocument } from './LegalChooserDialog';
import { LogoutDialog } from './LogoutDialog';
import { MainScreen, type SettingsScreen } from './MainScreen';
import { PasswordScreen } from './PasswordScreen';
import { SharedDocumentsScreen } from './SharedDocumentsScreen';
import { UsernameScreen } from './UsernameScreen';

export interface AccountSettingsPanelProps {
  isOpen: boolean;
  onClose: () => void;
  username: string;
  accountID: string;
  email: string;
  onLogout: () => void;
  pfp: string;
}

/**
 * The account settings overlay. The frame keeps it mounted, so the screen and dialog
 * it was closed on are still there when it opens again.
 */
export function AccountSettingsPanel({ isOpen, onClose, username, accountID, email, onLogout, pfp }: AccountSettingsPanelProps) {
  const [screen, setScreen] = useState<SettingsScreen>('main');
  const [legalChooser, setLegalChooser] = useState<LegalDocument | null>(null);
  const [logoutShown, setLogoutShown] = useState(false);
  const [deletionShown, setDeletionShown] = useState(false);
  const panelRef = useRef<HTMLDivElement>(null);
  useDialogFocus(panelRef, onClose, isOpen);

  if (!isOpen) return null;

  const backToMain = () => setScreen('main');

  function renderScreen() {
    switch (screen) {
      case 'username':
        return <UsernameScreen accountID={accountID} currentUsername={username} onBack={backToMain} onSaved={backToMain} />;
      case 'email':
        return <EmailScreen accountID={accountID} currentEmail={email} onBack={backToMain} onSaved={backToMain} />;
      case 'password':
        return <PasswordScreen accountID={accountID} onBack={backToMain} onSaved={backToMain} />;
      case 'shared_docs':
        return <SharedDocumentsScreen onBack={backToMain} />;
      case 'main':
        return (
          <MainScreen
            username={username}
            email={email}
            accountID={accountID}
            pfp={pfp}
            onClose={onClose}
            onOpenScreen={setScreen}
            onOpenLegal={setLegalChooser}
            onContact={() => openExternalPage(settings.contactUrl)}
            onLogout={() => setLogoutShown(true)}
            onDelete={() => setDeletionShown(true)}
          />
        );
    }
  }

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center">
      <div data-testid="settings-backdrop" aria-hidden="true" onClick={onClose} className="absolute inset-0 bg-white/10 backdrop-blur-sm" />
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-label="Account settings"
        className="relative flex h-full w-full flex-col overflow-hidden bg-[#080808] sm:h-auto sm:max-h-[85vh] sm:max-w-[28rem] sm:rounded-2xl sm:border sm:border-white/10"
      >
        <div aria-hidden="true" className="pointer-events-none absolute inset-0 opacity-15" style={{ backgroundImage: NOISE_TEXTURE }} />
        <div className="no-scrollbar relative overflow-y-auto p-6">{renderScreen()}</div>
        {legalChooser && <LegalChooserDialog document={legalChooser} onClose={() => setLegalChooser(null)} />}
        {logoutShown && <LogoutDialog onConfirm={onLogout} onCancel={() => setLogoutShown(false)} />}
        {deletionShown && <DeleteAccountDialog accountID={accountID} onCancel={() => setDeletionShown(false)} />}
      </div>
    </div>
  );
}
