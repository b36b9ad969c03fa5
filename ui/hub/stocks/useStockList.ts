// The stock list, fetched once each time the hub appears.
import { useEffect, useState } from 'react';
import { showMessage } from '../../foundation/notify';
import { fetchStockList } from './stockListRequest';
import type { StockQuote } from './stockQuote';

export function useStockList(): StockQuote[] {
  const [stocks, setStocks] = useState<StockQuote[]>([]);
  useEffect(() => {
    let shown = true;
    fetchStockList().then(
      (list) => {
        if (shown) setStocks(list);
      },
      (error: unknown) => {
        // The list stays empty; the rest of the hub keeps working.
        if (shown) showMessage(String(error));
      },
    );
    return () => {
      shown = false;
    };
  }, []);
  return stocks;
}
