import { ShieldCheck } from 'lucide-react';
import { logFailure } from '../../foundation/notify';
import { openInSystemBrowser, settings } from '../../foundation/platform';
import { DialogShell, DIALOG_BUTTON, DIALOG_PRIMARY_BUTTON } from '../../foundation/ui';

export type LegalDocument = 'privacy' | 'terms';

interface LegalChooserDialogProps {
  document: LegalDocument;
  onClose: () => void;
}

/** The company's and the product's page of the chosen document. */
export function legalPages(document: LegalDocument) {
  return document === 'privacy'
    ? { title: 'Privacy Policy', word: 'POLICY', companyUrl: settings.companyPrivacyUrl, appUrl: settings.appPrivacyUrl }
    : { title: 'Terms', word: 'TERMS', companyUrl: settings.companyTermsUrl, appUrl: settings.appTermsUrl };
}

export function openExternalPage(url: string): void {
  openInSystemBrowser(url).catch((error: unknown) => logFailure('Could not open the page:', error));
}

export function LegalChooserDialog({ document, onClose }: LegalChooserDialogProps) {
  const pages = legalPages(document);

  function choose(url: string) {
    openExternalPage(url);
    onClose();
  }

  return (
    <DialogShell label={'Select ' + pages.title} onCancel={onClose}>
      <ShieldCheck className="h-8 w-8 text-[#888]" aria-hidden="true" />
      <h3 className="font-display text-lg font-medium text-white">Select {pages.title}</h3>
      <div className="flex w-full flex-col gap-2">
        <button type="button" className={DIALOG_PRIMARY_BUTTON} onClick={() => choose(pages.companyUrl)}>
          {"VELMORA'S " + pages.word}
        </button>
        <button type="button" className={DIALOG_PRIMARY_BUTTON} onClick={() => choose(pages.appUrl)}>
          {"APP'S " + pages.word}
        </button>
        <button type="button" className={DIALOG_BUTTON} onClick={onClose}>
          CANCEL
        </button>
      </div>
    </DialogShell>
  );
}
