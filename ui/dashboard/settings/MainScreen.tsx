import { FileText, LifeBuoy, Lock, LogOut, Mail, Share2, Shield, Trash2, User, X } from 'lucide-react';
import { settings } from '../../foundation/platform/settings';
import type { LegalDocument } from './LegalChooserDialog';
import { SettingsGroup } from './SettingsGroup';
import { SettingsRow } from './SettingsRow';

export type SettingsScreen = 'main' | 'username' | 'email' | 'password' | 'shared_docs';

interface MainScreenProps {
  username: string;
  email: string;
  accountID: string;
  pfp: string;
  onClose: () => void;
  onOpenScreen: (screen: SettingsScreen) => void;
  onOpenLegal: (document: LegalDocument) => void;
  onContact: () => void;
  onLogout: () => void;
  onDelete: () => void;
}

export function MainScreen({ username, email, accountID, pfp, onClose, onOpenScreen, onOpenLegal, onContact, onLogout, onDelete }: MainScreenProps) {
  return (
    <div className="flex flex-col gap-8">
      <div className="flex justify-end">
        <button
          type="button"
          onClick={onClose}
          aria-label="Close"
          className="flex h-9 w-9 items-center justify-center rounded-full border border-white/10 bg-white/5 text-[#EAEAEA] transition-colors hover:bg-white/10"
        >
          <X className="h-4 w-4" aria-hidden="true" />
        </button>
      </div>

      <div className="-mt-4 flex flex-col items-center gap-3 text-center">
        {pfp ? (
          <img src={pfp} alt="Profile" className="h-24 w-24 rounded-full border border-white/10 object-cover" />
        ) : (
          <div role="img" aria-label="Profile" className="flex h-24 w-24 items-center justify-center rounded-full border border-white/10 bg-[#1a1a1a]">
            <User className="h-10 w-10 text-[#666]" aria-hidden="true" />
          </div>
        )}
        <div className="flex min-w-0 max-w-full flex-col gap-1">
          <p className="truncate font-display text-2xl font-medium text-white">{username}</p>
          <p className="truncate font-mono text-xs text-[#666]">{email}</p>
        </div>
      </div>

      <SettingsGroup title="Account Details">
        <SettingsRow icon={User} label="Update Username" onClick={() => onOpenScreen('username')} />
        <SettingsRow icon={Mail} label="Update Email" onClick={() => onOpenScreen('email')} />
        <SettingsRow icon={Lock} label="Update Password" onClick={() => onOpenScreen('password')} />
      </SettingsGroup>
      <SettingsGroup title="Content">
        <SettingsRow icon={Share2} label="Manage Shared Documents" onClick={() => onOpenScreen('shared_docs')} />
      </SettingsGroup>
      <SettingsGroup title="Legal">
        <SettingsRow icon={Shield} label="Privacy Policy" onClick={() => onOpenLegal('privacy')} />
        <SettingsRow icon={FileText} label="Terms & Conditions" onClick={() => onOpenLegal('terms')} />
      </SettingsGroup>
      <SettingsGroup title="Support">
        <SettingsRow icon={LifeBuoy} label="Contact Us" onClick={onContact} />
      </SettingsGroup>
      <SettingsGroup title="Session">
        <SettingsRow icon={LogOut} label="Logout" onClick={onLogout} />
        <SettingsRow icon={Trash2} label="Delete Account" onClick={onDelete} danger />
      </SettingsGroup>

      <footer className="flex flex-col items-center gap-4 pb-2 text-center opacity-80">
        <p className="font-mono text-[9px] tracking-widest text-[#444] uppercase">
          Created with lots of &lt;3 in a basement with lots.. and lots of coffee
        </p>
        <img
          src={settings.pictures.productLogo}
          alt="Logo"
          className="h-8 w-8 opacity-50 grayscale transition hover:opacity-100 hover:grayscale-0"
        />
        <div className="flex flex-col gap-1">
          <span className="font-mono text-[9px] tracking-widest text-[#555]">ACCOUNT ID</span>
          <span data-testid="account-id" className="font-mono text-[11px] break-all text-[#888] select-all">
            {accountID}
          </span>
        </div>
      </footer>
    </div>
  );
}
