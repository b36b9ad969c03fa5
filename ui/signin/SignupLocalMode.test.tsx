// Built for the local service, the code screen says where the code is, since no mail goes out.
import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { vi } from 'vitest';
import SignupPage from './SignupPage';
import { fakeService, json, renderScreen } from '../test/screenTestKit';

vi.mock('../foundation/platform/settings', async (importOriginal) => {
  const original = await importOriginal<typeof import('../foundation/platform/settings')>();
  return { ...original, settings: { ...original.settings, localService: true } };
});

it('names the local service log on the code screen', async () => {
  fakeService({ 'POST /api/csu': json({ Message: 'NEW-7' }) });
  const user = userEvent.setup();
  renderScreen('/signup', <SignupPage />);
  await user.type(screen.getByLabelText('Username'), 'jdoe');
  await user.type(screen.getByLabelText('Email'), 'jdoe@example.com');
  await user.type(screen.getByLabelText('Password'), 'password');
  await user.type(screen.getByLabelText('Confirm Password'), 'password');
  await user.click(screen.getByRole('button', { name: 'Sign Up' }));
  expect(await screen.findByText('~/.local/state/com.velmora.zandel/service.log')).toBeInTheDocument();
});
