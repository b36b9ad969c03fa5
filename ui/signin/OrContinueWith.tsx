/** The rule between the main action and the Google button. */
export function OrContinueWith() {
  return (
    <div className="relative">
      <div aria-hidden="true" className="absolute inset-0 flex items-center">
        <div className="w-full border-t border-white/10" />
      </div>
      <p className="relative flex justify-center text-xs uppercase tracking-wider">
        <span className="bg-[#171717] px-3 text-[#7a8291]">Or continue with</span>
      </p>
    </div>
  );
}
