import { settings } from '../foundation/platform/settings';

interface SignInFooterProps {
  question: string;
  linkText: string;
  /** An ordinary link: following it loads the other screen's page. */
  href: string;
}

/** Under the card: the way to the other screen, then the notice line. */
export function SignInFooter({ question, linkText, href }: SignInFooterProps) {
  return (
    <footer className="mt-5 text-center">
      <p className="text-sm text-gray-400">
        {question}{' '}
        <a href={href} className="font-medium text-white hover:underline">
          {linkText}
        </a>
      </p>
      <p className="mt-3 text-xs text-gray-600">
        © {new Date().getFullYear()} {settings.makerName}. All rights reserved.
      </p>
    </footer>
  );
}
